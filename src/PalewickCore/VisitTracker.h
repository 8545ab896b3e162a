#pragma once

// Decides at every reading whether each sensed window is gray. Keeps per listed rule the opens
// and on-screen time its trigger is measured against, runs the rule's gray phase as its
// stay-gray setting says, and answers with one Appearance per window and one SiteSighting per
// rule. Reads no clock and no file: time and calendar are arguments, so every step is
// deterministic. A plain value owned by the gray controller, which mutates its copy in place;
// main thread.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "PalewickCore/Appearance.h"
#include "PalewickCore/BrowserWindow.h"
#include "PalewickCore/GrayTrigger.h"
#include "PalewickCore/RuleSet.h"
#include "PalewickCore/SiteLookup.h"
#include "PalewickCore/SiteRule.h"
#include "PalewickCore/SiteSighting.h"
#include "PalewickCore/SiteStatus.h"
#include "PalewickCore/TrackerSnapshot.h"
#include "PalewickCore/Weekday.h"
#include "PalewickCore/WindowKey.h"
#include "PalewickCore/WindowRequest.h"
#include "Platform/Calendar.h"
#include "Platform/Date.h"

namespace palewick {

class VisitTracker {
 public:
  using Appearances = std::unordered_map<WindowKey, Appearance>;
  using Requests = std::unordered_map<WindowKey, WindowRequest>;

  // The longest time between two updates that is still credited as time on screen; a longer
  // gap (the computer slept, readings stopped) is lost instead.
  static constexpr double longestCountedGap = 15.0;

  // Empty: no windows, no counts, no last update, no starting point, no sightings.
  VisitTracker();

  // One reading. Credits the time since the last update, counts opens, moves each rule's gray
  // phase and returns an appearance for every window passed. The first update after creation
  // or restoring credits no time and counts no opens: the windows open then are taken as they
  // are. Never fails, whatever the limits hold.
  Appearances update(const RuleSet& rules, const std::vector<BrowserWindow>& windows, Date now,
                     const Calendar& calendar, const Requests& requests,
                     std::optional<Date> showInColorUntil);

  // What the calendar says about one moment, worked out once per update and shared by every
  // rule; a caller asking the status of many rules at one moment works it out once too.
  struct Moment {
    Date now;
    bool dayOff = false;
    std::optional<Weekday> weekday;
    std::optional<std::int64_t> minuteOfDay;
    // Absent when the calendar cannot place the moment; the day's counts are then empty.
    std::optional<Date> startOfDay;
    Date startOfRollingHour;

    static Moment of(Date now, const RuleSet& rules, const Calendar& calendar);
    bool applies(const SiteSettings& settings) const;
  };

  // What `of` (a rule of `rules`) shows now and how much of its limits is used, as the last
  // update left its phase and counts: no time since then is credited, no limit tested.
  SiteStatus status(const SiteRule& of, const RuleSet& rules, Date now,
                    const Calendar& calendar) const;
  // The same at `moment` (of `rules`).
  SiteStatus status(const SiteRule& of, const RuleSet& rules, const Moment& moment) const;

  // The browsing session ended (the last browser quit). Web rules lose their session counts,
  // latches, phases and window assignments but keep their hourly and daily counts; app rules
  // are left alone.
  void browserQuit();

  // The counts of the last 25 hours before `now` and the session counts, by rule key.
  TrackerSnapshot snapshot(Date now, std::optional<Date> sessionStart) const;

  // Starts afresh with the counts of `snapshot`: its opens and periods when it was taken within
  // 25 hours before `now`, its session counts when `sessionContinues`.
  void restore(const TrackerSnapshot& snapshot, Date now, bool sessionContinues);

  // One per rule of the last update's rule list, in its order; empty before the first update.
  const std::vector<SiteSighting>& sightings() const { return sightings_; }

 private:
  // Tests read the window assignments, the last update and the starting point through it.
  friend class VisitTrackerInspection;

  struct Phase {
    enum class Kind { gray, color, colorForRestOfVisit };
    Kind kind = Kind::color;
    // When it turned gray; only for `gray`.
    Date since;

    static Phase gray(Date since) { return {Kind::gray, since}; }
    static Phase color() { return {}; }
    static Phase colorForRestOfVisit() { return {Kind::colorForRestOfVisit, Date()}; }
    bool isGray() const { return kind == Kind::gray; }
  };

  struct SiteUsage {
    // Oldest first as counted; several may be equal.
    std::vector<Date> opens;
    std::int64_t sessionOpens = 0;
    // In time order, contiguous stretches merged.
    std::vector<DateInterval> onScreen;
    double sessionSeconds = 0;
    Phase phase;
    // Turned gray under untilChromeQuits: grays again whenever shown, until the session ends.
    bool latched = false;
    bool wasActive = false;
    // Applied with a window on screen at the last update: the time to the next is credited.
    bool clockRunning = false;

    void addOnScreen(const DateInterval& interval);
  };

  struct Used {
    std::int64_t opens = 0;
    double seconds = 0;
  };

  void addOnScreenTime(Date until);
  // Opens and on-screen seconds in the trigger's period, as both the limit test and the status
  // count them.
  static Used used(const GrayTrigger& trigger, const SiteUsage& usage, const Moment& moment);
  static bool limitPassed(const GrayTrigger& trigger, const SiteUsage& usage, const Moment& moment);

  // The lookup built from the rule list as the last update met it, with each key's counts,
  // reused while the list's keys stay the same: its positions then name the same keys in the
  // list an update is given, whose rules (settings and pins may have changed) are the ones
  // read. The pointers lead into `usage_`, whose entries stay in place while none is erased; a
  // copied or moved tracker builds its own.
  struct RuleIndex {
    std::optional<SiteLookup> lookup;
    std::vector<SiteUsage*> usage;  // at the first position of each key

    RuleIndex() = default;
    RuleIndex(const RuleIndex&) {}
    RuleIndex& operator=(const RuleIndex& other) {
      if (this == &other) return *this;
      lookup.reset();
      usage.clear();
      return *this;
    }
  };

  std::unordered_map<WindowKey, std::string> siteByWindow_;
  std::unordered_map<std::string, SiteUsage> usage_;
  RuleIndex index_;
  std::optional<Date> lastUpdate_;
  bool hasStartingPoint_ = false;
  std::vector<SiteSighting> sightings_;
};

}  // namespace palewick
