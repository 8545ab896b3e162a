#include "PalewickCore/RuleError.h"

#include <utility>

namespace palewick {

RuleError::RuleError(Kind kind, std::string sentence)
    : kind_(kind), sentence_(std::move(sentence)) {}

RuleError RuleError::invalidSettings(std::string sentence) {
  return RuleError(Kind::invalidSettings, std::move(sentence));
}
RuleError RuleError::invalidHost() { return RuleError(Kind::invalidHost, {}); }
RuleError RuleError::duplicateHost() { return RuleError(Kind::duplicateHost, {}); }
RuleError RuleError::invalidApp() { return RuleError(Kind::invalidApp, {}); }
RuleError RuleError::duplicateApp() { return RuleError(Kind::duplicateApp, {}); }
RuleError RuleError::unknownSite() { return RuleError(Kind::unknownSite, {}); }

const char* RuleError::what() const noexcept {
  switch (kind_) {
    case Kind::invalidSettings:
      return sentence_.c_str();
    case Kind::invalidHost:
      return "invalidHost";
    case Kind::duplicateHost:
      return "duplicateHost";
    case Kind::invalidApp:
      return "invalidApp";
    case Kind::duplicateApp:
      return "duplicateApp";
    case Kind::unknownSite:
      return "unknownSite";
  }
  return "RuleError";
}

}  // namespace palewick
