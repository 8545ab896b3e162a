#include "Platform/Sim/Scenario.h"

#include <exception>

namespace palewick {

std::vector<ScenarioLine> tokenizeScenario(std::string_view text,
                                           const std::filesystem::path& file) {
  std::vector<ScenarioLine> lines;
  int lineNumber = 0;
  std::size_t lineStart = 0;
  while (lineStart <= text.size()) {
    ++lineNumber;
    auto lineEnd = text.find('\n', lineStart);
    if (lineEnd == std::string_view::npos) lineEnd = text.size();
    std::string_view line = text.substr(lineStart, lineEnd - lineStart);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    ScenarioLine current{lineNumber, {}, 1, {}};
    const auto finish = [&](std::size_t at) {
      current.endColumn = static_cast<int>(at) + 1;
      if (!current.tokens.empty()) {
        const auto from = static_cast<std::size_t>(current.tokens.front().column - 1);
        current.text = std::string(line.substr(from, at - from));
        while (!current.text.empty() && current.text.back() == ' ') current.text.pop_back();
        lines.push_back(std::move(current));
      }
      current = ScenarioLine{lineNumber, {}, 1, {}};
    };
    std::size_t at = 0;
    while (at < line.size()) {
      const char c = line[at];
      if (c == ' ' || c == '\t') {
        ++at;
      } else if (c == ';') {
        finish(at);
        ++at;
      } else if (c == '#') {
        break;
      } else if (c == '"') {
        ScenarioToken token{"", static_cast<int>(at) + 1, true};
        ++at;
        bool closed = false;
        while (at < line.size()) {
          if (line[at] == '\\' && at + 1 < line.size() &&
              (line[at + 1] == '"' || line[at + 1] == '\\')) {
            token.text.push_back(line[at + 1]);
            at += 2;
          } else if (line[at] == '"') {
            closed = true;
            ++at;
            break;
          } else {
            token.text.push_back(line[at++]);
          }
        }
        if (!closed) {
          throw ScenarioError(file.string(), lineNumber, static_cast<int>(line.size()) + 1,
                              "a closing quote", "");
        }
        current.tokens.push_back(std::move(token));
      } else {
        ScenarioToken token{"", static_cast<int>(at) + 1, false};
        while (at < line.size() && line[at] != ' ' && line[at] != '\t' && line[at] != ';' &&
               line[at] != '"') {
          token.text.push_back(line[at++]);
        }
        current.tokens.push_back(std::move(token));
      }
    }
    finish(at);
    lineStart = lineEnd + 1;
  }
  return lines;
}

Scenario Scenario::parse(std::string_view text, const std::filesystem::path& file,
                         const ScenarioCommands& commands) {
  Scenario scenario;
  scenario.file_ = file;
  ScenarioAliases aliases;
  for (auto& line : tokenizeScenario(text, file)) {
    const auto* command = commands.match(line.tokens);
    if (!command) {
      // Name the words that could have come here.
      std::vector<std::string> prefix;
      std::size_t known = 0;
      while (known < line.tokens.size() && !line.tokens[known].quoted &&
             !commands
                  .nextWords([&] {
                    auto longer = prefix;
                    longer.push_back(line.tokens[known].text);
                    return longer;
                  }())
                  .empty()) {
        prefix.push_back(line.tokens[known].text);
        ++known;
      }
      std::string expected = "a command";
      if (!prefix.empty()) {
        expected = "one of";
        for (const auto& word : commands.nextWords(prefix)) expected += " `" + word + "`";
      }
      const ScenarioToken* at = known < line.tokens.size() ? &line.tokens[known] : nullptr;
      throw ScenarioError(file.string(), line.line, at ? at->column : line.endColumn, expected,
                          at ? at->text : "");
    }
    std::vector<ScenarioToken> arguments(
        line.tokens.begin() + static_cast<std::ptrdiff_t>(command->words.size()),
        line.tokens.end());
    ScenarioReader reader(file, line.line, static_cast<int>(scenario.steps_.size()),
                          std::move(arguments), line.endColumn, aliases);
    ScenarioAction action = command->parser(reader);
    reader.end();
    std::string name;
    for (const auto& word : command->words) name += (name.empty() ? "" : " ") + word;
    scenario.steps_.push_back(
        {line.line, std::move(line.text), std::move(name), std::move(action)});
  }
  return scenario;
}

bool Scenario::run(ScenarioRun& run, const StepHook& beforeStep) const {
  for (std::size_t index = 0; index <= steps_.size(); ++index) {
    if (beforeStep && !beforeStep(index)) return true;
    if (index == steps_.size()) break;
    const auto& step = steps_[index];
    run.at(file_.string(), step.line, step.text);
    try {
      step.action(run);
      run.desktop().settle();
    } catch (const std::exception& error) {
      run.report() << file_.string() << ":" << step.line << ": could not run `" << step.text
                   << "`: " << error.what() << "\n";
      return false;
    }
  }
  return true;
}

bool Scenario::has(std::string_view name, std::size_t from) const {
  for (std::size_t index = from; index < steps_.size(); ++index) {
    if (steps_[index].command == name) return true;
  }
  return false;
}

}  // namespace palewick
