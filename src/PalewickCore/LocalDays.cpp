#include "PalewickCore/LocalDays.h"

#include <cstdio>

namespace palewick {

namespace {

constexpr double secondsPerDay = 86400;

Calendar gregorian(const Calendar& calendar) {
  if (calendar.isGregorian()) return calendar;
  return calendar.gregorianInSameTimeZone();
}

}  // namespace

LocalDays::LocalDays(const Calendar& calendar) : calendar_(gregorian(calendar)) {}

std::string LocalDays::key(Date date) const {
  long year = 0;
  long month = 0;
  long day = 0;
  if (const auto parts = calendar_.components(date)) {
    year = parts->year;
    month = parts->month;
    day = parts->day;
  }
  char text[64];
  std::snprintf(text, sizeof text, "%04ld-%02ld-%02ld", year, month, day);
  return text;
}

std::vector<LocalDays::Piece> LocalDays::split(Date from, Date to) const {
  std::vector<Piece> pieces;
  Date cursor = from;
  while (cursor < to) {
    const auto interval = calendar_.dayInterval(cursor);
    // An interval that does not move the cursor forward would never end the loop.
    if (!interval || !(interval->end > cursor)) break;
    const Date end = interval->end < to ? interval->end : to;
    pieces.push_back({key(cursor), end - cursor});
    cursor = end;
  }
  return pieces;
}

Date LocalDays::start(std::int64_t ofDay, Date from) const {
  const Date base = calendar_.startOfDay(from).value_or(from);
  Date moved = from + static_cast<double>(ofDay) * secondsPerDay;
  if (const auto added = calendar_.addingDays(base, static_cast<long>(ofDay))) moved = *added;
  return calendar_.startOfDay(moved).value_or(moved);
}

}  // namespace palewick
