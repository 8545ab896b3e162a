#pragma once

// A scenario: a text of commands that drives the simulated desktop and checks what it shows.
// One command per line or several separated by ";"; "#" at the start of a word begins a
// comment; texts are in double quotes (\" and \\ inside). The whole text is parsed before
// anything runs, so a mistake anywhere refuses the scenario (ScenarioError). Running carries
// out the commands in order; between commands the main thread is idle, so what is due runs
// after each one. Single thread.

#include <cstddef>
#include <filesystem>
#include <functional>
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

  // Called before the step at `next` runs, and once more with the number of steps after the
  // last; false stops the run there.
  using StepHook = std::function<bool(std::size_t next)>;

  // Runs every command, each followed by the main thread's idle time. False when a command could
  // not be carried out (reported, and the rest skipped); failed checks are counted in `run` and
  // do not stop it, and neither does a stop that `beforeStep` asks for.
  bool run(ScenarioRun& run, const StepHook& beforeStep = {}) const;

  struct Step {
    int line;
    std::string text;     // the command as written
    std::string command;  // the command's name ("palewick start")
    ScenarioAction action;
  };
  const std::vector<Step>& steps() const { return steps_; }
  // Whether a step from `from` on is the command named `name`.
  bool has(std::string_view name, std::size_t from = 0) const;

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
