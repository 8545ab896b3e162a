#include "Platform/Sim/SimEnvironment.h"

namespace palewick {

std::optional<std::string> SimEnvironment::variable(std::string_view name) const {
  const auto found = variables_.find(name);
  if (found == variables_.end()) return std::nullopt;
  return found->second;
}

std::optional<std::filesystem::path> SimEnvironment::homeFolder() const {
  if (const auto home = variable("HOME"); home && !home->empty()) return *home;
  return "/Users/user";
}

void SimEnvironment::unset(std::string_view name) {
  if (const auto found = variables_.find(name); found != variables_.end()) variables_.erase(found);
}

}  // namespace palewick
