#include "PalewickCore/GrayTrigger.h"

namespace palewick {

bool GrayTrigger::operator==(const GrayTrigger& other) const {
  if (kind != other.kind) return false;
  if (kind == Kind::rightAway) return true;
  return minutes == other.minutes && opens == other.opens && per == other.per;
}

}  // namespace palewick
