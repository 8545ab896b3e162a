#include "PalewickCore/DayOff.h"

#include <chrono>

#include "PalewickCore/RuleError.h"

namespace palewick {

void DayOff::validate() const {
  // A leap year, so 29 February passes as a day off of every year.
  const std::int64_t testYear = year.value_or(2024);
  // The Gregorian calendar's own rules, without building a calendar. Year 0 and earlier are not
  // years of the calendar's common era; past the range of std::chrono::year no date is real.
  const auto max = static_cast<int>(std::chrono::year::max());
  const bool inRange =
      testYear >= 1 && testYear <= max && month >= 1 && month <= 12 && day >= 1 && day <= 31;
  const bool real =
      inRange && std::chrono::year_month_day{std::chrono::year{static_cast<int>(testYear)},
                                             std::chrono::month{static_cast<unsigned>(month)},
                                             std::chrono::day{static_cast<unsigned>(day)}}
                     .ok();
  if (!real) throw RuleError::invalidSettings(name + " is not a real date.");
}

}  // namespace palewick
