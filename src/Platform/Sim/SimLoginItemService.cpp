#include "Platform/Sim/SimLoginItemService.h"

#include "Platform/PlatformError.h"

namespace palewick {

void SimLoginItemService::registerApp() {
  ++registerCalls_;
  if (registerFailure_) throw PlatformError(*registerFailure_);
  setStatus(requiresApproval_ ? Status::requiresApproval : Status::enabled);
}

void SimLoginItemService::unregisterApp() {
  ++unregisterCalls_;
  if (unregisterFailure_) throw PlatformError(*unregisterFailure_);
  setStatus(Status::notRegistered);
}

void SimLoginItemService::userApproves() {
  if (status_ == Status::requiresApproval) setStatus(Status::enabled);
}

void SimLoginItemService::setStatus(Status status) {
  status_ = status;
  if (changed_) changed_(status);
}

}  // namespace palewick
