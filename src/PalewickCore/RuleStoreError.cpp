#include "PalewickCore/RuleStoreError.h"

namespace palewick {

RuleStoreError::RuleStoreError(Kind kind, std::int64_t found) : kind_(kind), found_(found) {
  switch (kind) {
    case Kind::newerSchema:
      description_ = "rules file of the newer version " + std::to_string(found);
      break;
    case Kind::unsupportedSchema:
      description_ = "rules file of the unsupported version " + std::to_string(found);
      break;
    case Kind::unreadable:
      description_ = "rules file unreadable";
      break;
    case Kind::noDataFolder:
      description_ = "no folder for the data";
      break;
  }
}

RuleStoreError RuleStoreError::newerSchema(std::int64_t found) {
  return RuleStoreError(Kind::newerSchema, found);
}
RuleStoreError RuleStoreError::unsupportedSchema(std::int64_t found) {
  return RuleStoreError(Kind::unsupportedSchema, found);
}
RuleStoreError RuleStoreError::unreadable() { return RuleStoreError(Kind::unreadable, 0); }
RuleStoreError RuleStoreError::noDataFolder() { return RuleStoreError(Kind::noDataFolder, 0); }

const char* RuleStoreError::what() const noexcept { return description_.c_str(); }

}  // namespace palewick
