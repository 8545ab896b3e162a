#include "Support/ManualClock.h"

namespace palewick {

void ManualClock::advance(double seconds) { now_ += seconds; }

}  // namespace palewick
