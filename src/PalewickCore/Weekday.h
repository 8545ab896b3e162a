#pragma once

// The seven days of the week, Monday first, and the one mapping from a moment to its weekday.
// Any thread (a Calendar argument belongs to its caller's thread).

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "PalewickCore/RawValue.h"
#include "Platform/Calendar.h"
#include "Platform/Date.h"

namespace palewick {

// Declared Monday first, so a set of days iterates Monday to Sunday.
enum class Weekday { monday, tuesday, wednesday, thursday, friday, saturday, sunday };

inline constexpr std::array<Weekday, 7> weekdayAllCases = {
    Weekday::monday, Weekday::tuesday,  Weekday::wednesday, Weekday::thursday,
    Weekday::friday, Weekday::saturday, Weekday::sunday};

// The texts of the days, as the rules file writes them.
inline constexpr std::array<json::Word<Weekday>, 7> weekdayWords = {{
    {"monday", Weekday::monday},
    {"tuesday", Weekday::tuesday},
    {"wednesday", Weekday::wednesday},
    {"thursday", Weekday::thursday},
    {"friday", Weekday::friday},
    {"saturday", Weekday::saturday},
    {"sunday", Weekday::sunday},
}};

// "monday" ... "sunday".
std::string_view rawValue(Weekday day);

template <>
std::optional<Weekday> fromRawValue<Weekday>(std::string_view text);

// The calendar's weekday number of the day: 1 is Sunday, 2 Monday, ... 7 Saturday.
int calendarWeekdayNumber(Weekday day);

// The day whose calendar weekday number is `number`; absent outside 1 to 7.
std::optional<Weekday> weekdayFromCalendarNumber(int number);

// The weekday of `date` in `calendar`; absent when the calendar cannot place the date or
// reports a weekday number outside 1 to 7.
std::optional<Weekday> weekdayFrom(Date date, const Calendar& calendar);

// The entry for `day` in a calendar's list of weekday names, which begins with Sunday: the
// weekday number less one. Empty when the list is shorter.
std::string nameIn(const std::vector<std::string>& sundayFirstNames, Weekday day);

// The calendar's short name of the day ("Mon", "Mo."); empty if the calendar gives fewer than
// seven names.
std::string shortName(Weekday day, const Calendar& calendar);

}  // namespace palewick
