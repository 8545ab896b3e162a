#pragma once

// A log whose lines begin with the local time "HH:mm:ss" and a blank, read from the clock and
// the user's current calendar at each line; the line goes on to another log in one piece. Main
// thread.

#include <string>

#include "Platform/CalendarSource.h"
#include "Platform/Clock.h"
#include "Platform/Log.h"

namespace palewick {

class TimestampedLog final : public Log {
 public:
  TimestampedLog(Log& out, const Clock& clock, const CalendarSource& calendar)
      : out_(out), clock_(clock), calendar_(calendar) {}

  void line(std::string_view text) override;

  // "HH:mm:ss " of `date` in 24-hour time, Latin digits whatever the locale; "--:--:-- " when
  // the calendar cannot place the date.
  static std::string prefix(Date date, const Calendar& calendar);

 private:
  Log& out_;
  const Clock& clock_;
  const CalendarSource& calendar_;
};

}  // namespace palewick
