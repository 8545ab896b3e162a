#include "Application/ApplicationProgram.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <utility>
#include <variant>

#include "Application/DiskDefaults.h"
#include "Application/DiskPlatform.h"
#include "Platform/Calendar.h"
#include "Platform/Clock.h"
#include "Platform/Sim/RealTimePacer.h"
#include "Platform/Sim/Scenario.h"
#include "Platform/Sim/ScenarioProgram.h"
#include "Platform/Sim/SimCompositor.h"
#include "Platform/Sim/SimOwnWindows.h"
#include "Platform/Sim/SimUI.h"
#include "Platform/Sim/Terminal/CompositorPicture.h"
#include "Platform/Sim/Terminal/TerminalFrontEnd.h"
#include "Simulator/PalewickCommands.h"
#include "Simulator/PalewickCopies.h"

namespace palewick {

namespace {

constexpr std::string_view usage = "usage: palewick [--pace FACTOR] [--screens FILE] [FILE|-]\n";

// While the application is not running, nothing the person can see or do happens on its
// desktop: that stretch passes at least this many times as fast as real time.
constexpr double stretchPace = 600;

constexpr std::string_view help =
    "Runs Palewick on a simulated desktop, driven by the scenario FILE, or by standard input\n"
    "(-, or no FILE). In a terminal it shows the application there; the scenario then comes from\n"
    "FILE only, and without one the application starts at once and is yours to work.\n"
    "\n"
    "  --pace FACTOR  time passes FACTOR times as fast as real time (1/64 to 1000000)\n"
    "  --screens FILE the scenario's captions and text pictures of the screen go to FILE\n"
    "  --help         shows this and ends\n"
    "\n"
    "The data folder is PALEWICK_DATA_DIR, else Palewick in the user's application data folder;\n"
    "the user defaults are kept in PALEWICK_DEFAULTS_DIR, else in the user's configuration\n"
    "folder.\n";

struct Arguments {
  std::optional<double> pace;
  std::optional<std::filesystem::path> screens;
  std::string file = "-";
  bool fileGiven = false;
  bool help = false;
};

// The arguments, or what is wrong with them.
std::variant<Arguments, std::string> readArguments(const std::vector<std::string>& arguments) {
  Arguments result;
  for (std::size_t at = 0; at < arguments.size(); ++at) {
    const std::string& argument = arguments[at];
    if (argument == "--help") {
      result.help = true;
    } else if (argument == "--pace") {
      if (++at == arguments.size()) return "--pace needs a factor, such as 10";
      const std::string& value = arguments[at];
      char* end = nullptr;
      const double factor = std::strtod(value.c_str(), &end);
      if (end == value.c_str() || *end != '\0' || std::isnan(factor)) {
        return "the pace must be a number, such as 10, not \"" + value + "\"";
      }
      if (!(factor > 0)) return "the pace must be greater than 0, not " + value;
      // The real-time pacer keeps to its range; a pace beyond it is refused rather than changed.
      if (factor < RealTimePacer::slowestPace) {
        return "the pace must be at least 0.015625 (1/64), not " + value;
      }
      if (factor > RealTimePacer::fastestPace)
        return "the pace must be at most 1000000, not " + value;
      result.pace = factor;
    } else if (argument == "--screens") {
      if (++at == arguments.size() || arguments[at].empty()) return "--screens needs a file name";
      result.screens = arguments[at];
    } else if (argument != "-" && argument.starts_with("-")) {
      return "unknown option " + argument;
    } else if (result.fileGiven) {
      return "one scenario at most, not both " + result.file + " and " + argument;
    } else {
      result.file = argument;
      result.fileGiven = true;
    }
  }
  return result;
}

// Where the application starts when the scenario does not say: after a leading world `start`.
std::optional<std::size_t> implicitStart(const Scenario& scenario) {
  if (scenario.has("palewick start")) return std::nullopt;
  const auto& steps = scenario.steps();
  if (!steps.empty() && steps.front().command == "start") return 1;
  return 0;
}

const std::string mainCopy(PalewickCopies::firstName);

}  // namespace

int runApplicationProgram(const std::vector<std::string>& arguments, const Environment& host,
                          std::istream& input, std::ostream& out, std::ostream& errors,
                          const ProgramTerminal* terminal, const Clock* clock) {
  const auto read = readArguments(arguments);
  if (const auto* wrong = std::get_if<std::string>(&read)) {
    errors << "palewick: " << *wrong << "\n" << usage;
    return 2;
  }
  const auto* options = std::get_if<Arguments>(&read);
  if (options->help) {
    out << usage << help;
    return 0;
  }
  if (terminal && options->file == "-" && options->fileGiven) {
    errors << "palewick: in a terminal the keyboard owns standard input; give the scenario as a "
              "file, or none\n";
    return 2;
  }
  // In a terminal without a file: no scenario.
  const bool fromInput = options->file == "-" && !terminal;
  const std::filesystem::path file = fromInput ? "<stdin>" : options->file;
  std::ostringstream bytes;
  if (fromInput) {
    bytes << input.rdbuf();
  } else if (terminal && !options->fileGiven) {
    // Nothing to read.
  } else {
    std::error_code error;
    if (std::filesystem::is_directory(file, error)) {
      errors << "palewick: " << file.string() << " is a folder, not a scenario file\n";
      return 2;
    }
    errno = 0;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      const int reason = errno;
      errors << "palewick: " << file.string() << " cannot be read"
             << (reason != 0 ? ": " + std::string(std::strerror(reason)) : std::string()) << "\n";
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
  std::ofstream screens;
  if (options->screens) {
    screens.open(*options->screens, std::ios::binary | std::ios::trunc);
    if (!screens) {
      errors << "palewick: " << options->screens->string()
             << " cannot be written: " << std::strerror(errno) << "\n";
      return 2;
    }
  }

  // In a terminal, what goes to the terminal waits until its screen has closed.
  // The scenario's report (failed checks, and its pictures unless `--screens` takes them) is held
  // apart from the rest, which the person must see whatever the checks say.
  std::ostringstream heldOut, heldChecks, heldErrors;
  std::ostream& checks = terminal ? heldChecks : out;
  std::ostream& lines = terminal && terminal->errorsToTerminal ? heldErrors : errors;

  SimDesktop desktop;
  // The world is this machine's, today, unless the scenario begins it elsewhen.
  if (scenario->steps().empty() || scenario->steps().front().command != "start") {
    const SystemClock systemClock;
    const Calendar calendar = Calendar::current(host);
    desktop.start((clock ? *clock : systemClock).now(), 0, calendar.timeZoneId());
    desktop.clocks().setLocale(calendar.localeId());
  }
  // The application's defaults and login item outlast the run, on disk.
  const DiskDefaults defaults(host, desktop.shell());
  std::optional<TerminalFrontEnd> front;
  std::optional<SimCompositor> compositor;
  std::optional<CompositorPicture> picture;
  // The world's pace: the terminal's, else one of its own for `--pace`.
  std::optional<RealTimePacer> ownPacer;
  RealTimePacer* pacer = nullptr;
  if (terminal) {
    try {
      front.emplace(desktop, nullptr, terminal->out, terminal->in, terminal->type);
    } catch (const std::exception& error) {
      errors << "palewick: " << error.what() << "\n";
      return 2;
    }
    // The terminal shows the primary screen, unless the scenario sets the screens itself.
    if (!scenario->has("screen") && !scenario->has("no-screens")) {
      desktop.windowServer().addScreen(
          TerminalScreen::screenFrame(front->columns(), front->rows()));
    }
    compositor.emplace(desktop.windowServer(), desktop.find<SimOwnWindows>());
    picture.emplace(*compositor);
    front->screen().setDesktopPicture(&*picture);
    pacer = &front->pacer();
  } else if (options->pace) {
    pacer = &ownPacer.emplace(desktop);
  }
  if (pacer) {
    pacer->setPace(options->pace.value_or(1));
    pacer->holdClocks(true);
  }
  int failures = 0;
  bool ran = true;
  bool refused = false;
  bool personActed = false;
  std::vector<ScenarioRun::Caption> captions;
  {
    ScenarioRun run(desktop, checks);
    if (screens.is_open()) run.setPictures(&screens);
    if (front) {
      run.onCaption([&front](const std::string& line) { front->screen().setCaption(line); });
    }
    auto& copies = PalewickCopies::of(run);
    copies.setPlatformMaker(
        [&host](SimDesktop& world, const std::map<std::string, std::string, std::less<>>& variables,
                SimClient::Options& client) -> std::unique_ptr<CopyPlatform> {
          auto platform = std::make_unique<DiskPlatform>(host, variables, world.files());
          platform->fill(client);
          return platform;
        });
    // An alert of a copy the terminal does not show (a copy refused at start-up) is the
    // person's to dismiss there, and its two texts stay on the screen once it has closed, so
    // that the person learns why the program ended. Without a terminal nobody is there to
    // answer it: its texts are written out and its default button taken.
    copies.setModalRunner([&](const PalewickCopies::Copy& copy, const ui::Alert* alert,
                              ui::OpenPanel* panel) -> ui::ModalResponse {
      const std::string tag = copy.name == mainCopy ? "" : "[" + copy.name + "] ";
      if (front) {
        const auto response = front->runModal(alert, panel);
        if (alert) {
          heldOut << tag << alert->messageText << "\n" << tag << alert->informativeText << "\n";
        }
        return response;
      }
      if (!alert) return ui::ModalResponses::cancel;
      errors << tag << alert->messageText << "\n" << tag << alert->informativeText << std::endl;
      return ui::ModalResponses::alertFirstButtonReturn;
    });
    desktop.transcript().setSink([&](const SimTranscript::Entry& entry) {
      if (entry.kind != SimTranscript::Kind::diagnostic) return;
      const auto* first = copies.find(mainCopy);
      const auto* second = copies.find(PalewickCopies::secondName);
      if (second && second->client == entry.client) {
        lines << "[" << PalewickCopies::secondName << "] ";
      } else if (!first || first->client != entry.client) {
        const auto* client = desktop.client(entry.client);
        lines << "[" << (client ? client->process()->label() : std::to_string(entry.client))
              << "] ";
      }
      lines << entry.text << std::endl;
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
    // The terminal shows the running copy, and the person may end the run.
    const auto personLeft = [&] {
      if (!front) return false;
      const auto* copy = copies.find(mainCopy);
      front->setApplication(copy && copy->state == PalewickCopies::State::running
                                ? SimUI::of(desktop).application(copy->client)
                                : nullptr);
      return front->personQuit() || front->inputEnded();
    };
    // The stretches while the application is not running pass at a pace of their own; the
    // scenario's pace comes back as it starts again.
    std::optional<double> paceBeforeStretch;
    const auto paceStretch = [&] {
      if (!front) return;
      auto& pace = front->pacer();
      const bool stretch = copies.find(mainCopy) && !copies.isRunning(mainCopy);
      if (stretch && !paceBeforeStretch) {
        paceBeforeStretch = pace.pace();
        pace.setPace(std::max(pace.pace(), stretchPace));
      } else if (!stretch && paceBeforeStretch) {
        pace.setPace(*std::exchange(paceBeforeStretch, std::nullopt));
      }
    };
    // Before each step: the application starts where it should, what the last step showed is
    // written in order with the log lines, the person's keys go first, and the run stops once
    // the application has ended for good or the person has left.
    const auto beforeStep = [&](std::size_t next) {
      checks.flush();
      screens.flush();
      if (next > 0) {
        if (personLeft()) return false;
        if (!stillRunning() && (refused || !scenario->has("palewick start", next))) return false;
      }
      if (startAt == next) {
        copies.start(run, mainCopy, {});
        desktop.settle();
        if (!stillRunning() || personLeft()) return false;
      }
      paceStretch();
      if (front) front->betweenSteps();
      return true;
    };
    ran = scenario->run(run, beforeStep);
    // In a terminal the application goes on after the scenario until the person quits it.
    // The scenario's pace is over: the person's time is real time (F8 makes it faster).
    if (front && ran && !personLeft() && copies.isRunning(mainCopy)) {
      front->pacer().setPace(1);
      front->pacer().holdClocks(false);
      front->run();
      personLeft();
    }
    if (copies.isRunning(mainCopy)) {
      copies.quit(run, mainCopy);
      desktop.settle();
    }
    failures = run.failures();
    captions = run.captions();
    desktop.transcript().setSink(nullptr);
    // The terminal's screen closes before what was held for it is written.
    if (front) {
      personActed = front->personActed();
      front->setApplication(nullptr);
    }
    front.reset();
  }
  ownPacer.reset();
  // Once the person has worked the application, the scenario's checks no longer judge the run:
  // what they saw goes with the pictures, and a word says why the run went otherwise.
  out << heldOut.str();
  if (personActed) {
    if (screens.is_open()) screens << heldChecks.str();
  } else {
    out << heldChecks.str();
  }
  errors << heldErrors.str();
  if (terminal && !captions.empty()) {
    out << "What was shown:\n";
    for (const auto& caption : captions) out << "  " << caption.line() << "\n";
  }
  if (failures > 0 && personActed) {
    out << "It went otherwise than the scenario tells because of what you did: " << failures
        << (failures == 1 ? " check" : " checks")
        << " saw something else, and they do not judge a run you took part in.\n";
    failures = 0;
  }
  if (failures > 0) out << failures << " checks failed\n";
  return failures == 0 && ran && !refused ? 0 : 1;
}

}  // namespace palewick
