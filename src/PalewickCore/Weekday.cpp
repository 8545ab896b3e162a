#include "PalewickCore/Weekday.h"

namespace palewick {

std::string_view rawValue(Weekday day) { return rawValueIn(weekdayWords, day); }

template <>
std::optional<Weekday> fromRawValue<Weekday>(std::string_view text) {
  return fromRawValueIn(weekdayWords, text);
}

int calendarWeekdayNumber(Weekday day) {
  // Monday is 2, ... Saturday 7, Sunday 1.
  return day == Weekday::sunday ? 1 : static_cast<int>(day) + 2;
}

std::optional<Weekday> weekdayFromCalendarNumber(int number) {
  for (Weekday day : weekdayAllCases) {
    if (calendarWeekdayNumber(day) == number) return day;
  }
  return std::nullopt;
}

std::optional<Weekday> weekdayFrom(Date date, const Calendar& calendar) {
  const auto parts = calendar.components(date);
  if (!parts) return std::nullopt;
  return weekdayFromCalendarNumber(parts->weekday);
}

std::string shortName(Weekday day, const Calendar& calendar) {
  // The calendar's list begins with Sunday, so its index is the weekday number less one.
  const auto names = calendar.shortWeekdayNames();
  const auto index = static_cast<std::size_t>(calendarWeekdayNumber(day) - 1);
  return index < names.size() ? names[index] : std::string();
}

}  // namespace palewick
