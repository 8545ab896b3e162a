#include "Platform/Sim/SimUpdater.h"

#include "Platform/PlatformError.h"

namespace palewick {

void SimUpdater::startUpdater() {
  ++startAttempts_;
  if (refusal_) throw PlatformError(*refusal_);
  started_ = true;
}

void SimUpdater::checkForUpdates(const void* sender) {
  checks_.push_back(sender);
  if (onCheck_) onCheck_(sender);
}

}  // namespace palewick
