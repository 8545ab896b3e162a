#include "Application/ApplicationProgram.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <thread>

#include "Application/DiskPlatform.h"
#include "Platform/Sim/Scenario.h"
#include "Platform/Sim/ScenarioProgram.h"
#include "Simulator/PalewickCommands.h"
#include "Simulator/PalewickCopies.h"

namespace palewick {

namespace {

constexpr std::string_view usage = "usage: palewick [--pace FACTOR] [FILE|-]\n";

struct Arguments {
  std::optional<double> pace;
  std::string file = "-";
};

std::optional<Arguments> readArguments(const std::vector<std::string>& arguments) {
  Arguments result;
  bool haveFile = false;
  for (std::size_t at = 0; at < arguments.size(); ++at) {
    const std::string& argument = arguments[at];
    if (argument == "--pace") {
      if (++at == arguments.size()) return std::nullopt;
      char* end = nullptr;
      const double factor = std::strtod(arguments[at].c_str(), &end);
      if (end == arguments[at].c_str() || *end != '\0' || !(factor > 0) || factor > 1e9) {
        return std::nullopt;
      }
      result.pace = factor;
    } else if (!haveFile && (argument == "-" || !argument.starts_with("-"))) {
      result.file = argument;
      haveFile = true;
    } else {
      return std::nullopt;
    }
  }
  return result;
}

std::vector<std::string> wordsOf(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// Where the application starts when the scenario does not say: after a leading world `start`.
std::optional<std::size_t> implicitStart(const Scenario& scenario) {
  const auto& steps = scenario.steps();
  for (const auto& step : steps) {
    const auto words = wordsOf(step.text);
    if (words.size() >= 2 && words[0] == "palewick" && words[1] == "start") return std::nullopt;
  }
  if (!steps.empty() && wordsOf(steps.front().text).front() == "start") return 1;
  return 0;
}

// Whether a step after `index` starts the application again.
bool startsAgainAfter(const Scenario& scenario, std::size_t index) {
  const auto& steps = scenario.steps();
  for (std::size_t at = index + 1; at < steps.size(); ++at) {
    const auto words = wordsOf(steps[at].text);
    if (words.size() >= 2 && words[0] == "palewick" && words[1] == "start") return true;
  }
  return false;
}

// Holds the program back so that virtual time passes `factor` times as fast as real time.
class Pacer {
 public:
  Pacer(const SimClocks& clocks, double factor) : clocks_(clocks), factor_(factor) {}
  void operator()(double awake) {
    if (!anchor_) anchor_ = Anchor{std::chrono::steady_clock::now(), clocks_.awake()};
    const std::chrono::duration<double> due((awake - anchor_->awake) / factor_);
    std::this_thread::sleep_until(anchor_->real +
                                  std::chrono::duration_cast<std::chrono::nanoseconds>(due));
  }

 private:
  struct Anchor {
    std::chrono::steady_clock::time_point real;
    double awake;
  };
  const SimClocks& clocks_;
  double factor_;
  std::optional<Anchor> anchor_;
};

const std::string mainCopy(PalewickCopies::firstName);

}  // namespace

int runApplicationProgram(const std::vector<std::string>& arguments, const Environment& host,
                          std::istream& input, std::ostream& out, std::ostream& errors) {
  const auto options = readArguments(arguments);
  if (!options) {
    errors << usage;
    return 2;
  }
  const bool fromInput = options->file == "-";
  const std::filesystem::path file = fromInput ? "<stdin>" : options->file;
  std::ostringstream bytes;
  if (fromInput) {
    bytes << input.rdbuf();
  } else {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      errors << file.string() << ": cannot be read\n";
      return 2;
    }
    bytes << in.rdbuf();
  }

  ScenarioCommands commands = desktopScenarioCommands();
  addPalewickCommands(commands);
  std::optional<Scenario> scenario;
  try {
    scenario = Scenario::parse(bytes.str(), file, commands);
  } catch (const ScenarioError& error) {
    errors << error.what() << "\n";
    return 2;
  }
  const auto startAt = implicitStart(*scenario);

  SimDesktop desktop;
  std::optional<Pacer> pacer;
  if (options->pace) {
    pacer.emplace(desktop.clocks(), *options->pace);
    desktop.clocks().setPacer([&pacer](double awake) { (*pacer)(awake); });
  }
  int failures = 0;
  bool ran = true;
  bool refused = false;
  {
    ScenarioRun run(desktop, out);
    auto& copies = PalewickCopies::of(run);
    copies.setPlatformMaker(
        [&host](SimDesktop& world, const std::map<std::string, std::string, std::less<>>& variables,
                SimClient::Options& client) -> std::unique_ptr<CopyPlatform> {
          auto platform = std::make_unique<DiskPlatform>(host, variables, world.files());
          platform->fill(client);
          return platform;
        });
    // Nobody is there to answer an alert: its two texts are written out and its default
    // button taken.
    copies.setModalRunner([&errors](const PalewickCopies::Copy& copy, const ui::Alert* alert,
                                    ui::OpenPanel*) -> ui::ModalResponse {
      if (!alert) return ui::ModalResponses::cancel;
      const std::string tag = copy.name == mainCopy ? "" : "[" + copy.name + "] ";
      errors << tag << alert->messageText << "\n" << tag << alert->informativeText << std::endl;
      return ui::ModalResponses::alertFirstButtonReturn;
    });
    desktop.transcript().setSink([&](const SimTranscript::Entry& entry) {
      if (entry.kind != SimTranscript::Kind::diagnostic) return;
      const auto* first = copies.find(mainCopy);
      const auto* second = copies.find(PalewickCopies::secondName);
      if (second && second->client == entry.client) {
        errors << "[" << PalewickCopies::secondName << "] ";
      } else if (!first || first->client != entry.client) {
        const auto* client = desktop.client(entry.client);
        errors << "[" << (client ? client->process()->label() : std::to_string(entry.client))
               << "] ";
      }
      errors << entry.text << std::endl;
    });

    // False once the application has ended, one way or another.
    const auto stillRunning = [&] {
      const auto* copy = copies.find(mainCopy);
      if (!copy) return true;  // not started yet
      if (copy->state == PalewickCopies::State::refused ||
          copy->state == PalewickCopies::State::noDataFolder) {
        refused = true;
      }
      return copy->state == PalewickCopies::State::running;
    };
    const auto& steps = scenario->steps();
    for (std::size_t index = 0; ran && index <= steps.size(); ++index) {
      if (startAt == index) {
        copies.start(run, mainCopy, {});
        desktop.settle();
        if (!stillRunning()) break;
      }
      if (index == steps.size()) break;
      const auto& step = steps[index];
      run.at(file.string(), step.line, step.text);
      try {
        step.action(run);
        desktop.settle();
        out.flush();  // pictures and failed checks in order with the log lines
      } catch (const std::exception& error) {
        out << file.string() << ":" << step.line << ": could not run `" << step.text
            << "`: " << error.what() << "\n";
        ran = false;
      }
      if (!stillRunning() && (refused || !startsAgainAfter(*scenario, index))) break;
    }
    if (copies.isRunning(mainCopy)) {
      copies.quit(run, mainCopy);
      desktop.settle();
    }
    failures = run.failures();
    desktop.transcript().setSink(nullptr);
  }
  desktop.clocks().setPacer(nullptr);
  if (failures > 0) out << failures << " checks failed\n";
  return failures == 0 && ran && !refused ? 0 : 1;
}

}  // namespace palewick
