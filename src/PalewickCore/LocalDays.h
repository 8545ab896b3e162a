#pragma once

// Local days: the day key of a time point, a span cut at local midnights, and the start of the
// day n days away. The usage recorder, the history's retention and the summary all go through
// it, so they share the same keys and day boundaries. Built anew for every call from the
// user's current calendar; a value, used on the main thread.

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Calendar.h"
#include "Platform/Date.h"

namespace palewick {

class LocalDays {
 public:
  // One stretch of a span that falls into a single local day.
  struct Piece {
    std::string day;
    double seconds = 0;
    bool operator==(const Piece&) const = default;
  };

  // A Gregorian calendar is used as it is; any other is replaced by a Gregorian calendar in its
  // time zone, so that keys and day lengths never depend on the user's calendar system.
  explicit LocalDays(const Calendar& calendar);

  const Calendar& calendar() const { return calendar_; }

  // "2025-03-09": year, month and day in the calendar's time zone, year padded to four digits,
  // so keys sort by date as plain texts. A component the calendar cannot give reads as 0.
  std::string key(Date date) const;

  // The span [from, to) cut at local midnights, in time order, each piece longer than zero.
  // Empty when `from` is not earlier than `to`; stops early when the calendar cannot give a
  // day's bounds.
  std::vector<Piece> split(Date from, Date to) const;

  // The moment the local day `ofDay` days after the one holding `from` begins (negative for
  // earlier days), counted in calendar days, not in multiples of 24 hours.
  Date start(std::int64_t ofDay, Date from) const;

 private:
  Calendar calendar_;
};

}  // namespace palewick
