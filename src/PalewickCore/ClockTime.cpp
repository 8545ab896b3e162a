#include "PalewickCore/ClockTime.h"

#include <limits>

namespace palewick {

std::int64_t ClockTime::minutesOfDay() const {
  std::int64_t total = 0;
  if (__builtin_mul_overflow(hour, std::int64_t{60}, &total) ||
      __builtin_add_overflow(total, minute, &total)) {
    return hour < 0 ? std::numeric_limits<std::int64_t>::min()
                    : std::numeric_limits<std::int64_t>::max();
  }
  return total;
}

bool ClockTime::contains(Date now, const Calendar& calendar, ClockTime end) const {
  const auto parts = calendar.components(now);
  if (!parts) return false;
  return contains(ClockTime{parts->hour, parts->minute}.minutesOfDay(), end);
}

bool ClockTime::contains(std::int64_t minuteOfDay, ClockTime end) const {
  const std::int64_t n = minuteOfDay;
  const std::int64_t s = minutesOfDay();
  const std::int64_t e = end.minutesOfDay();
  if (s == e) return false;
  if (s < e) return s <= n && n < e;
  return n >= s || n < e;
}

}  // namespace palewick
