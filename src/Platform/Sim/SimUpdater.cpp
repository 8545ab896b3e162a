#include "Platform/Sim/SimUpdater.h"

#include "Platform/PlatformError.h"

namespace palewick {

void SimUpdater::startUpdater() {
  ++startAttempts_;
  if (refusal_) throw PlatformError(*refusal_);
  started_ = true;
}

}  // namespace palewick
