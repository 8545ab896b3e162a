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

std::string nameIn(const std::vector<std::string>& sundayFirstNames, Weekday day) {
  const auto index = static_cast<std::size_t>(calendarWeekdayNumber(day) - 1);
  return index < sundayFirstNames.size() ? sundayFirstNames[index] : std::string();
}

std::string shortName(Weekday day, const Calendar& calendar) {
  return nameIn(calendar.shortWeekdayNames(), day);
}

}  // namespace palewick
