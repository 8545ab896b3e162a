#include "PalewickCore/UsageStoreError.h"

#include <utility>

namespace palewick {

UsageStoreError::UsageStoreError(Kind kind, std::int64_t found, std::string message)
    : kind_(kind), found_(found), message_(std::move(message)) {}

UsageStoreError UsageStoreError::newerSchema(std::int64_t found) {
  return UsageStoreError(Kind::newerSchema, found,
                         "the usage history has schema version " + std::to_string(found));
}

}  // namespace palewick
