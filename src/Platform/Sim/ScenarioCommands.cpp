#include "Platform/Sim/ScenarioCommands.h"

#include <algorithm>
#include <set>
#include <sstream>
#include <stdexcept>

namespace palewick {

void ScenarioCommands::add(const std::string& name, std::string usage, ScenarioParser parser) {
  std::vector<std::string> words;
  std::istringstream split(name);
  for (std::string word; split >> word;) words.push_back(word);
  if (words.empty() || commands_.contains(words)) {
    throw std::logic_error("scenario command `" + name + "` is taken or empty");
  }
  commands_.emplace(words, Command{words, std::move(usage), std::move(parser)});
}

const ScenarioCommands::Command* ScenarioCommands::match(
    const std::vector<ScenarioToken>& tokens) const {
  std::vector<std::string> words;
  const Command* longest = nullptr;
  for (const auto& token : tokens) {
    if (token.quoted) break;
    words.push_back(token.text);
    if (const auto found = commands_.find(words); found != commands_.end()) {
      longest = &found->second;
    }
  }
  return longest;
}

std::vector<std::string> ScenarioCommands::nextWords(const std::vector<std::string>& prefix) const {
  std::set<std::string> next;
  for (const auto& [words, command] : commands_) {
    if (words.size() > prefix.size() && std::equal(prefix.begin(), prefix.end(), words.begin())) {
      next.insert(words[prefix.size()]);
    }
  }
  return {next.begin(), next.end()};
}

std::vector<const ScenarioCommands::Command*> ScenarioCommands::all() const {
  std::vector<const Command*> list;
  for (const auto& [words, command] : commands_) list.push_back(&command);
  return list;
}

}  // namespace palewick
