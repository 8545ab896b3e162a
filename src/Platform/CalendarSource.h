#pragma once

// The user's current calendar, read at each use, so a change of time zone or locale shows from
// the next call on. Main thread.

#include "Platform/Calendar.h"

namespace palewick {

class CalendarSource {
 public:
  virtual ~CalendarSource() = default;
  virtual Calendar current() const = 0;
};

// The machine's calendar as the environment gives it at each call (Calendar::current).
class SystemCalendarSource final : public CalendarSource {
 public:
  explicit SystemCalendarSource(const Environment& environment) : environment_(environment) {}
  Calendar current() const override;

 private:
  const Environment& environment_;
};

}  // namespace palewick
