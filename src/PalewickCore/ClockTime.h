#pragma once

// A time of day, hour and minute, and the one test whether a moment lies inside a span of the
// day. Accepts any integers; the ranges are enforced where clock times enter a rule. A plain
// value; any thread.

#include <cstdint>
#include <string>

#include "Platform/Calendar.h"
#include "Platform/Date.h"

namespace palewick {

struct ClockTime {
  std::int64_t hour = 0;
  std::int64_t minute = 0;

  // Called on the start of a span: whether `now`, read to the minute in `calendar`'s time zone,
  // lies in [this, end). A start after the end runs past midnight; equal ends contain nothing.
  // False when the calendar cannot place `now`.
  bool contains(Date now, const Calendar& calendar, ClockTime end) const;

  // The same test for a minute of the day (hour * 60 + minute) already read from a calendar.
  bool contains(std::int64_t minuteOfDay, ClockTime end) const;

  // hour * 60 + minute, saturating for clock times outside the usual ranges (which never pass
  // validation, but callers may still ask).
  std::int64_t minutesOfDay() const;

  // The calendar's short time text ("9:00 AM", "17:00") with plain spaces only.
  std::string formatted(const Calendar& calendar) const;

  bool operator==(const ClockTime&) const = default;
};

}  // namespace palewick
