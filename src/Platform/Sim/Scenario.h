#pragma once

// A scenario: a text of commands that drives the simulated desktop and checks what it shows.
// One command per line or several separated by ";"; "#" at the start of a word begins a
// comment; texts are in double quotes (\" and \\ inside). The whole text is parsed before
// anything runs, so a mistake anywhere refuses the scenario (ScenarioError). Running carries
// out the commands in order; between commands the main thread is idle, so what is due runs
// after each one. Single thread.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Sim/ScenarioCommands.h"

namespace palewick {

class Scenario {
 public:
  // Throws ScenarioError.
  static Scenario parse(std::string_view text, const std::filesystem::path& file,
                        const ScenarioCommands& commands);

  // Runs every command. False when a command could not be carried out (reported, and the rest
  // skipped); failed checks are counted in `run` and do not stop it.
  bool run(ScenarioRun& run) const;

  struct Step {
    int line;
    std::string text;  // the command as written
    ScenarioAction action;
  };
  const std::vector<Step>& steps() const { return steps_; }

 private:
  std::filesystem::path file_;
  std::vector<Step> steps_;
};

// A text's commands as tokens, split at ";" and line ends, each with its line and the column
// just past its end. Throws ScenarioError for an unterminated text.
struct ScenarioLine {
  int line;
  std::vector<ScenarioToken> tokens;
  int endColumn;
  std::string text;
};
std::vector<ScenarioLine> tokenizeScenario(std::string_view text,
                                           const std::filesystem::path& file);

}  // namespace palewick
