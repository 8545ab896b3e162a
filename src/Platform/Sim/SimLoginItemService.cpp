#include "Platform/Sim/SimLoginItemService.h"

#include "Platform/PlatformError.h"

namespace palewick {

void SimLoginItemService::registerApp() {
  ++registerCalls_;
  if (registerFailure_) throw PlatformError(*registerFailure_);
  status_ = requiresApproval_ ? Status::requiresApproval : Status::enabled;
}

void SimLoginItemService::unregisterApp() {
  ++unregisterCalls_;
  if (unregisterFailure_) throw PlatformError(*unregisterFailure_);
  status_ = Status::notRegistered;
}

void SimLoginItemService::userApproves() {
  if (status_ == Status::requiresApproval) status_ = Status::enabled;
}

}  // namespace palewick
