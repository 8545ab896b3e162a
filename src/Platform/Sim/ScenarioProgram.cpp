#include "Platform/Sim/ScenarioProgram.h"

#include <fstream>
#include <iostream>
#include <sstream>

#include "Platform/Sim/Scenario.h"
#include "Platform/TimestampedLog.h"

namespace palewick {

ScenarioCommands desktopScenarioCommands() {
  ScenarioCommands commands;
  addDesktopCommands(commands);
  addDesktopChecks(commands);
  addShellCommands(commands);
  addAppBundleCommands(commands);
  addWindowCommands(commands);
  addAccessibilityCommands(commands), addAccessibilityChecks(commands);
  addBrowserCommands(commands);
  addOverlayCommands(commands);
  return commands;
}

int runScenarioProgram(const std::vector<std::string>& arguments, std::istream& input,
                       std::ostream& out, std::ostream& errors,
                       const std::function<void(ScenarioCommands&)>& extend) {
  if (arguments.size() != 1) {
    errors << "usage: palewick-sim FILE   (or - for standard input)\n";
    return 2;
  }
  const std::filesystem::path file = arguments[0] == "-" ? "<stdin>" : arguments[0];
  std::string text;
  if (arguments[0] == "-") {
    std::ostringstream bytes;
    bytes << input.rdbuf();
    text = bytes.str();
  } else {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      errors << file.string() << ": cannot be read\n";
      return 2;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    text = bytes.str();
  }

  ScenarioCommands commands = desktopScenarioCommands();
  if (extend) extend(commands);
  std::optional<Scenario> scenario;
  try {
    scenario = Scenario::parse(text, file, commands);
  } catch (const ScenarioError& error) {
    errors << error.what() << "\n";
    return 2;
  }

  SimDesktop desktop;
  desktop.transcript().setSink([&](const SimTranscript::Entry& entry) {
    out << TimestampedLog::prefix(entry.wall, desktop.clocks().current());
    if (entry.kind == SimTranscript::Kind::diagnostic) {
      const auto* client = desktop.client(entry.client);
      out << "[" << (client ? client->process()->label() : std::to_string(entry.client)) << "] ";
    }
    out << entry.text << "\n";
  });
  bool ran = false;
  int failures = 0;
  {
    ScenarioRun run(desktop, out);
    ran = scenario->run(run);
    failures = run.failures();
  }
  desktop.transcript().setSink(nullptr);
  out << (failures == 0 ? "all checks passed" : std::to_string(failures) + " checks failed")
      << (ran ? "" : "; the run stopped early") << "\n";
  return failures == 0 && ran ? 0 : 1;
}

}  // namespace palewick
