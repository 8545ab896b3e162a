#include "Support/FakeEnvironment.h"

namespace palewick {

std::optional<std::string> FakeEnvironment::variable(std::string_view name) const {
  const auto found = variables_.find(name);
  if (found == variables_.end()) return std::nullopt;
  return found->second;
}

}  // namespace palewick
