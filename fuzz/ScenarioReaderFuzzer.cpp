// Any bytes as a scenario file, the `palewick` program's input, read with every command the
// program knows: parsing either refuses the text with a ScenarioError that names a place inside
// it, or gives its commands in order of their lines. Any other exception, a crash, a hang or
// unbounded memory is a finding. The text is read as if it were a file among the tests'
// scenarios, so that its fixtures (`@Fixtures/rules.json`) are the ones they use.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "Platform/Sim/Scenario.h"
#include "Platform/Sim/ScenarioProgram.h"
#include "Simulator/PalewickCommands.h"

namespace {

const palewick::ScenarioCommands& programCommands() {
  static const palewick::ScenarioCommands commands = [] {
    palewick::ScenarioCommands all = palewick::desktopScenarioCommands();
    palewick::addPalewickCommands(all);
    return all;
  }();
  return commands;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::filesystem::path file =
      std::filesystem::path(PALEWICK_SCENARIO_FOLDER) / "fuzz.scenario";
  const int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  try {
    const auto scenario = palewick::Scenario::parse(text, file, programCommands());
    int previous = 1;
    for (const auto& step : scenario.steps()) {
      if (step.line < previous || step.line > lines || step.text.empty() || !step.action) {
        std::abort();
      }
      previous = step.line;
    }
  } catch (const palewick::ScenarioError& error) {
    if (error.file() != file.string() || error.line() < 1 || error.line() > lines ||
        error.column() < 1 || error.expected().empty()) {
      std::abort();
    }
  }
  return 0;
}
