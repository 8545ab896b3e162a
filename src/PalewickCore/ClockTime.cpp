#include "PalewickCore/ClockTime.h"

#include <cstdio>
#include <limits>
#include <optional>
#include <string_view>

namespace palewick {

namespace {

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// Every hour and minute exists on this day in every time zone: no zone changed its clocks in
// the first days of 2001, so the time read back is the clock time's own.
constexpr Date clockTimeCarrier = Date(12 * 3600.0);  // 2001-01-01 12:00 UTC

}  // namespace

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

std::string ClockTime::formatted(const Calendar& calendar) const {
  constexpr std::int64_t intMax = std::numeric_limits<int>::max();
  constexpr std::int64_t intMin = std::numeric_limits<int>::min();
  std::optional<Date> date;
  if (hour >= intMin && hour <= intMax && minute >= intMin && minute <= intMax) {
    date = calendar.date(static_cast<int>(hour), static_cast<int>(minute), clockTimeCarrier);
  }
  std::string text;
  if (date) text = calendar.shortTimeText(*date);
  if (text.empty()) {
    // A time the calendar cannot place is written with its own numbers.
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%02lld:%02lld", static_cast<long long>(hour),
                  static_cast<long long>(minute));
    return buffer;
  }
  replaceAll(text, "\u202F", " ");
  replaceAll(text, "\u00A0", " ");
  return text;
}

}  // namespace palewick
