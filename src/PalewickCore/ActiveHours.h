#pragma once

// The part of the day in which a rule applies: from `start` up to but not including `end`.
// A plain value; any thread.

#include "PalewickCore/ClockTime.h"

namespace palewick {

struct ActiveHours {
  ClockTime start;
  ClockTime end;

  bool contains(Date now, const Calendar& calendar) const {
    return start.contains(now, calendar, end);
  }

  bool operator==(const ActiveHours&) const = default;
};

}  // namespace palewick
