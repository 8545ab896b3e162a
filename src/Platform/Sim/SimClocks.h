#pragma once

// The simulated desktop's two clocks and the user's calendar settings. Wall time (the Clock) and
// awake uptime move together while the machine runs; sleeping moves wall time only (uptime
// stops), setting the clock moves wall time only, and a time-zone change shows in the calendar
// from the next read on. Owned by SimDesktop; main thread.
//
// The run loop keys its work on the awake clock, which only moves forward, also across a
// restart of the machine; uptime is the awake time since the last boot.
//
// Simulator's choice: the boot time stays where it was when the clocks were started or the
// machine last restarted, also when the wall clock is set or the machine sleeps.

#include <functional>
#include <optional>
#include <string>

#include "Platform/CalendarSource.h"
#include "Platform/Clock.h"

namespace palewick {

class SimClocks final : public Clock, public CalendarSource {
 public:
  SimClocks();

  // Wall time is kept as the awake time passed since it was last set, so that a move split into
  // many paced moves ends at the same wall time as one move would.
  Date now() const override { return wallSet_ + (awake_ - awakeAtWallSet_); }
  Calendar current() const override { return calendar_; }

  // Awake seconds since the last boot.
  double uptime() const { return awake_ - awakeAtBoot_; }
  // Awake seconds since the clocks were started, never reset; the run loop's time line.
  double awake() const { return awake_; }
  std::optional<Date> bootTime() const;
  const std::string& timeZone() const { return zone_; }
  const std::string& locale() const { return locale_; }

  // Restarts both clocks: wall time `wall`, `uptime` seconds since boot. Throws CalendarError
  // for a zone ICU does not know.
  void start(Date wall, double uptime, const std::string& zone);

  // Moves both clocks forward to awake time `awake` (never backwards), in as many paced moves as
  // the pacer takes.
  void runUntil(double awake);
  // One move toward awake time `awake`: the pacer may stop it short (a person acted meanwhile,
  // and the run loop should look at its queue again). Answers the awake time reached.
  double moveToward(double awake);
  void advance(double seconds) { runUntil(awake_ + seconds); }

  // The machine restarts now: the boot time becomes the wall time and uptime starts again at 0.
  void reboot();

  // Wall time moves, uptime stands still.
  void sleep(double seconds) { setWall(now() + seconds); }
  void setWall(Date wall) {
    wallSet_ = wall;
    awakeAtWallSet_ = awake_;
  }

  void setTimeZone(const std::string& zone);  // throws CalendarError
  void setLocale(const std::string& locale);  // throws CalendarError
  void setBootTimeAvailable(bool available) { bootTimeAvailable_ = available; }

  // Called with the awake time the clocks are about to move to, each time they move forward,
  // before they move: a program showing the world in real time waits there. It answers how far
  // they move now: `awake`, or less when it stops the move short (never backwards). Absent: none.
  using Pacer = std::function<double(double awake)>;
  void setPacer(Pacer pacer) { pacer_ = std::move(pacer); }

 private:
  Date wallSet_;
  double awakeAtWallSet_ = 0;
  double awake_ = 0;
  double awakeAtBoot_ = 0;
  Date bootTime_;
  bool bootTimeAvailable_ = true;
  std::string zone_ = "UTC";
  std::string locale_ = "en_US_POSIX";
  Calendar calendar_;
  Pacer pacer_;
};

}  // namespace palewick
