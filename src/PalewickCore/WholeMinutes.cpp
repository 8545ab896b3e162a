#include "PalewickCore/WholeMinutes.h"

#include <cmath>
#include <limits>

namespace palewick {

std::int64_t wholeMinutes(double seconds) {
  const double minutes = std::trunc(seconds / 60.0);
  if (std::isnan(minutes)) return 0;
  // 2^63 is exactly representable; every double below it converts without overflow.
  constexpr double limit = 9223372036854775808.0;
  if (minutes >= limit) return std::numeric_limits<std::int64_t>::max();
  if (minutes < -limit) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(minutes);
}

}  // namespace palewick
