#include "PalewickCore/DayOff.h"

#include "PalewickCore/RuleError.h"
#include "Platform/Calendar.h"

namespace palewick {

void DayOff::validate() const {
  // A leap year, so 29 February passes as a day off of every year.
  const std::int64_t testYear = year.value_or(2024);
  bool real = false;
  try {
    const Calendar calendar = Calendar::make("UTC", "en_US_POSIX", "gregorian");
    // The calendar carries 31 April into 1 May rather than refusing it; reading the parts back
    // is what refuses such dates.
    if (const auto date = calendar.date(testYear, month, day)) {
      if (const auto parts = calendar.components(*date)) {
        real = parts->year == testYear && parts->month == month && parts->day == day;
      }
    }
  } catch (const CalendarError&) {
    real = false;
  }
  if (!real) throw RuleError::invalidSettings(name + " is not a real date.");
}

}  // namespace palewick
