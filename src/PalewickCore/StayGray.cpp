#include "PalewickCore/StayGray.h"

namespace palewick {

bool StayGray::operator==(const StayGray& other) const {
  if (kind != other.kind) return false;
  return kind != Kind::forMinutes || minutes == other.minutes;
}

}  // namespace palewick
