#pragma once

// The scenario language's vocabulary: each command is named by one or more words ("advance",
// "files put", "expect log") and brings a parser that reads its arguments and returns the
// action to run. Any library can add commands (the desktop's, the window server's, the
// application's); a command line is matched to the longest registered name. Single thread.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Platform/Sim/ScenarioReader.h"
#include "Platform/Sim/ScenarioRun.h"

namespace palewick {

using ScenarioAction = std::function<void(ScenarioRun&)>;
using ScenarioParser = std::function<ScenarioAction(ScenarioReader&)>;

class ScenarioCommands {
 public:
  // `name` is space-separated words; `usage` shows the arguments ("A [lag DURATION]").
  // Throws std::logic_error when the name is taken.
  void add(const std::string& name, std::string usage, ScenarioParser parser);

  struct Command {
    std::vector<std::string> words;
    std::string usage;
    ScenarioParser parser;
  };
  // The command whose name the tokens start with, longest first; null when none.
  const Command* match(const std::vector<ScenarioToken>& tokens) const;
  // The words that may follow `prefix` (the first words of longer names), sorted.
  std::vector<std::string> nextWords(const std::vector<std::string>& prefix) const;
  std::vector<const Command*> all() const;

 private:
  std::map<std::vector<std::string>, Command> commands_;
};

// The bytes each file had when the scenario last put it there, for `expect file P unchanged`;
// commands that put files keep it in the run's state.
struct ScenarioFiles {
  std::map<std::filesystem::path, std::string> put;
};

// The commands of the simulated desktop: time, clock and zone, apps, session, files, test
// clients, and the general checks.
void addDesktopCommands(ScenarioCommands& commands);
void addDesktopChecks(ScenarioCommands& commands);
// The shell services' commands and checks (defaults, login item, updater) and `reboot`.
void addShellCommands(ScenarioCommands& commands);
// Application bundles and web apps on the simulated disk (Sim/AppBundleCommands.cpp).
void addAppBundleCommands(ScenarioCommands& commands);
// Windows, Spaces, screens, window-list faults and the window checks.
void addWindowCommands(ScenarioCommands& commands);
// Accessibility trust, an app's faults, injected notifications, and the checks of observers.
void addAccessibilityCommands(ScenarioCommands& commands);
void addAccessibilityChecks(ScenarioCommands& commands);
// The simulated browsers' behaviour, window faults, automation permissions and counts.
void addBrowserCommands(ScenarioCommands& commands);
// The window-server bridge, the backdrop, injected window-server events, the screens' pictures
// and whether windows look gray.
void addOverlayCommands(ScenarioCommands& commands);

}  // namespace palewick
