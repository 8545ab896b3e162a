#include "PalewickCore/ClockTime.h"

#include <limits>

namespace palewick {

namespace {

// Minutes of the day as hour * 60 + minute. Clock times outside the usual ranges never pass
// validation, but callers may still ask; saturating keeps the comparison defined for them.
std::int64_t minutesOfDay(std::int64_t hour, std::int64_t minute) {
  std::int64_t total = 0;
  if (__builtin_mul_overflow(hour, std::int64_t{60}, &total) ||
      __builtin_add_overflow(total, minute, &total)) {
    return (hour < 0) ? std::numeric_limits<std::int64_t>::min()
                      : std::numeric_limits<std::int64_t>::max();
  }
  return total;
}

}  // namespace

bool ClockTime::contains(Date now, const Calendar& calendar, ClockTime end) const {
  const auto parts = calendar.components(now);
  if (!parts) return false;
  const std::int64_t n = minutesOfDay(parts->hour, parts->minute);
  const std::int64_t s = minutesOfDay(hour, minute);
  const std::int64_t e = minutesOfDay(end.hour, end.minute);
  if (s == e) return false;
  if (s < e) return s <= n && n < e;
  return n >= s || n < e;
}

}  // namespace palewick
