#pragma once

// The simulated desktop's two clocks and the user's calendar settings. Wall time (the Clock) and
// awake uptime move together while the machine runs; sleeping moves wall time only (uptime
// stops), setting the clock moves wall time only, and a time-zone change shows in the calendar
// from the next read on. Owned by SimDesktop; main thread.
//
// Simulator's choice: the boot time stays where it was when the clocks were started, also when
// the wall clock is set or the machine sleeps.

#include <optional>
#include <string>

#include "Platform/CalendarSource.h"
#include "Platform/Clock.h"

namespace palewick {

class SimClocks final : public Clock, public CalendarSource {
 public:
  SimClocks();

  Date now() const override { return wall_; }
  Calendar current() const override { return calendar_; }

  double uptime() const { return uptime_; }
  std::optional<Date> bootTime() const;
  const std::string& timeZone() const { return zone_; }

  // Restarts both clocks: wall time `wall`, `uptime` seconds since boot. Throws CalendarError
  // for a zone ICU does not know.
  void start(Date wall, double uptime, const std::string& zone);

  // Moves both clocks forward to uptime `awake` (never backwards).
  void runUntil(double awake);
  void advance(double seconds) { runUntil(uptime_ + seconds); }

  // Wall time moves, uptime stands still.
  void sleep(double seconds) { wall_ += seconds; }
  void setWall(Date wall) { wall_ = wall; }

  void setTimeZone(const std::string& zone);  // throws CalendarError
  void setLocale(const std::string& locale);  // throws CalendarError
  void setBootTimeAvailable(bool available) { bootTimeAvailable_ = available; }

 private:
  Date wall_;
  double uptime_ = 0;
  Date bootTime_;
  bool bootTimeAvailable_ = true;
  std::string zone_ = "UTC";
  std::string locale_ = "en_US_POSIX";
  Calendar calendar_;
};

}  // namespace palewick
