#include "PalewickCore/VisitTracker.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <string_view>
#include <utility>

#include "PalewickCore/AppKey.h"
#include "PalewickCore/SiteLookup.h"
#include "PalewickCore/WholeMinutes.h"

namespace palewick {

namespace {

// Counts older than this are dropped: no period reaches further back than a day, and a day of
// a clock change lasts 25 hours.
constexpr double horizon = 90000.0;
constexpr double rollingHour = 3600.0;

// Whether `seconds` reach a limit of `minutes`. A limit whose seconds do not fit 64 bits is
// never reached; validation sets no upper bound, and such a limit must not fail an update.
bool reachesMinutes(double seconds, std::int64_t minutes) {
  std::int64_t limit = 0;
  if (__builtin_mul_overflow(minutes, std::int64_t{60}, &limit)) return minutes < 0;
  return seconds >= static_cast<double>(limit);
}

// What one rule key holds in one update.
struct KeyState {
  std::vector<std::size_t> windows;  // indices into the update's windows, on screen or not
  std::int64_t newOpens = 0;
  bool active = false;
  bool gray = false;
};

}  // namespace

void VisitTracker::SiteUsage::addOnScreen(const DateInterval& interval) {
  if (!onScreen.empty() && onScreen.back().end >= interval.start) {
    onScreen.back().end = std::max(onScreen.back().end, interval.end);
  } else {
    onScreen.push_back(interval);
  }
  sessionSeconds += interval.duration();
}

VisitTracker::Moment VisitTracker::Moment::of(Date now, const RuleSet& rules,
                                              const Calendar& calendar) {
  Moment moment;
  moment.now = now;
  moment.dayOff = rules.isSharedDayOff(now, calendar);
  if (const auto parts = calendar.components(now)) {
    moment.weekday = weekdayFromCalendarNumber(parts->weekday);
    moment.minuteOfDay = std::int64_t{parts->hour} * 60 + parts->minute;
  }
  moment.startOfDay = calendar.startOfDay(now);
  moment.startOfRollingHour = now - rollingHour;
  return moment;
}

bool VisitTracker::Moment::applies(const SiteSettings& settings) const {
  if (dayOff) return false;
  if (!weekday || !settings.days.contains(*weekday)) return false;
  if (!settings.hours) return true;
  return minuteOfDay && settings.hours->start.contains(*minuteOfDay, settings.hours->end);
}

VisitTracker::VisitTracker() = default;

void VisitTracker::addOnScreenTime(Date until) {
  std::optional<DateInterval> credit;
  if (lastUpdate_) {
    const double gap = until - *lastUpdate_;
    if (gap > 0 && gap <= longestCountedGap) credit = DateInterval{*lastUpdate_, until};
  }
  const Date cutoff = until - horizon;
  for (auto& [key, usage] : usage_) {
    if (credit && usage.clockRunning) usage.addOnScreen(*credit);
    std::erase_if(usage.opens, [&](Date open) { return open < cutoff; });
    std::erase_if(usage.onScreen,
                  [&](const DateInterval& interval) { return interval.end < cutoff; });
  }
}

VisitTracker::Used VisitTracker::used(const GrayTrigger& trigger, const SiteUsage& usage,
                                      const Moment& moment) {
  if (trigger.per == CountPeriod::session) return {usage.sessionOpens, usage.sessionSeconds};
  std::optional<Date> since = trigger.per == CountPeriod::hour
                                  ? std::optional<Date>(moment.startOfRollingHour)
                                  : moment.startOfDay;
  if (!since) return {};
  Used result;
  result.opens = static_cast<std::int64_t>(std::count_if(usage.opens.begin(), usage.opens.end(),
                                                         [&](Date open) { return open > *since; }));
  for (const DateInterval& interval : usage.onScreen) {
    result.seconds += std::max(0.0, interval.end - std::max(interval.start, *since));
  }
  return result;
}

bool VisitTracker::limitPassed(const GrayTrigger& trigger, const SiteUsage& usage,
                               const Moment& moment) {
  if (trigger.kind == GrayTrigger::Kind::rightAway) return true;
  if (!trigger.minutes && !trigger.opens) return false;
  const Used counts = used(trigger, usage, moment);
  // That many opens stay in color; the next one grays.
  if (trigger.opens && counts.opens > *trigger.opens) return true;
  return trigger.minutes && reachesMinutes(counts.seconds, *trigger.minutes);
}

VisitTracker::Appearances VisitTracker::update(const RuleSet& rules,
                                               const std::vector<BrowserWindow>& windows, Date now,
                                               const Calendar& calendar, const Requests& requests,
                                               std::optional<Date> showInColorUntil) {
  addOnScreenTime(now);
  lastUpdate_ = now;

  // The lookup and each key's counts are worked out again only when the list's keys change;
  // counts of keys that left the list go then.
  if (!index_.lookup || !index_.lookup->hasKeysOf(rules.sites)) {
    index_.lookup.emplace(rules.sites);
    const SiteLookup& fresh = *index_.lookup;
    std::erase_if(usage_, [&](const auto& entry) { return !fresh.positionOfKey(entry.first); });
    index_.usage.assign(rules.sites.size(), nullptr);
    for (std::size_t position = 0; position < rules.sites.size(); ++position) {
      if (fresh.firstOf(position) == position)
        index_.usage[position] = &usage_[rules.sites[position].host];
    }
  }
  const SiteLookup& lookup = *index_.lookup;
  const bool had = hasStartingPoint_;
  hasStartingPoint_ = true;

  // Window pass. The rule of each window is the lookup's: the first rule of its key, whose
  // position indexes `keys`.
  constexpr std::size_t none = std::numeric_limits<std::size_t>::max();
  std::vector<std::size_t> ruleOfWindow(windows.size(), none);
  std::vector<KeyState> keys(rules.sites.size());
  std::unordered_map<WindowKey, std::string> assigned;
  assigned.reserve(windows.size());
  for (std::size_t index = 0; index < windows.size(); ++index) {
    const BrowserWindow& window = windows[index];
    if (!window.host) continue;
    const auto found = lookup.position(*window.host);
    if (!found) continue;
    const std::size_t position = *found;
    const std::string& key = rules.sites[position].host;
    ruleOfWindow[index] = position;
    KeyState& state = keys[position];
    state.windows.push_back(index);
    if (!had) {
      assigned.insert_or_assign(window.id, key);
      continue;
    }
    const auto before = siteByWindow_.find(window.id);
    if (before != siteByWindow_.end() && before->second == key) {
      assigned.insert_or_assign(window.id, key);
    } else if (window.isOnScreen) {
      assigned.insert_or_assign(window.id, key);
      ++state.newOpens;
    } else if (before != siteByWindow_.end()) {
      // Seen off screen only: the open is counted when the window is first seen on screen.
      assigned.insert_or_assign(window.id, before->second);
    }
  }
  siteByWindow_ = std::move(assigned);

  // Rule pass. A rule set that repeats a key (only one that fails validation) has its counts
  // and phase moved once, by the first rule of the key, as the window pass assigned them.
  const Moment moment = Moment::of(now, rules, calendar);
  for (std::size_t position = 0; position < rules.sites.size(); ++position) {
    const SiteRule& rule = rules.sites[position];
    if (lookup.firstOf(position) != position) continue;
    KeyState& state = keys[position];
    const SiteSettings settings = rules.effectiveSettings(rule);
    const bool active = moment.applies(settings);
    SiteUsage& usage = *index_.usage[position];
    const bool present = !state.windows.empty();
    const bool seen = std::any_of(state.windows.begin(), state.windows.end(),
                                  [&](std::size_t index) { return windows[index].isOnScreen; });
    if (!active) {
      usage.phase = Phase::color();
      usage.wasActive = false;
      usage.clockRunning = false;
    } else {
      const bool staysUntilQuit = settings.stayGray.kind == StayGray::Kind::untilChromeQuits;
      if (!staysUntilQuit) usage.latched = false;
      if (state.newOpens >= 1) {
        usage.opens.insert(usage.opens.end(), static_cast<std::size_t>(state.newOpens), now);
        usage.sessionOpens += state.newOpens;
      } else if (seen && !usage.wasActive && had) {
        // The rule came into force while one of its windows was on screen.
        usage.opens.push_back(now);
        usage.sessionOpens += 1;
      }
      usage.wasActive = true;
      usage.clockRunning = seen;

      switch (usage.phase.kind) {
        case Phase::Kind::gray:
          if (settings.stayGray.kind == StayGray::Kind::forMinutes) {
            if (reachesMinutes(now - usage.phase.since, settings.stayGray.minutes)) {
              usage.phase = present ? Phase::colorForRestOfVisit() : Phase::color();
            }
          } else if (!present) {
            usage.phase = Phase::color();
          }
          break;
        case Phase::Kind::color:
          if (present && (usage.latched || limitPassed(settings.trigger, usage, moment))) {
            usage.phase = Phase::gray(now);
            usage.latched = staysUntilQuit;
          }
          break;
        case Phase::Kind::colorForRestOfVisit:
          if (!present) usage.phase = Phase::color();
          break;
      }
    }
    state.active = active;
    state.gray = usage.phase.isGray();
  }

  // Appearance pass.
  const bool showingColor = showInColorUntil && now < *showInColorUntil;
  Appearances result;
  result.reserve(windows.size());
  for (std::size_t index = 0; index < windows.size(); ++index) {
    const BrowserWindow& window = windows[index];
    const std::size_t position = ruleOfWindow[index];
    Appearance appearance = Appearance::color;
    // The cases in their order of precedence; several give the same appearance.
    // NOLINTBEGIN(bugprone-branch-clone)
    if (const auto request = requests.find(window.id);
        request != requests.end() && request->second == WindowRequest::grayThisWindow) {
      appearance = Appearance::gray;
    } else if (position == none) {
      appearance = Appearance::notListed;
    } else if (showingColor) {
      appearance = Appearance::color;
    } else if (rules.sites[position].pin == SitePin::grayThisSite) {
      appearance = Appearance::gray;
    } else if (rules.sites[position].pin == SitePin::showInColor) {
      appearance = Appearance::color;
    } else {
      const KeyState& state = keys[position];
      appearance = state.active && state.gray ? Appearance::gray : Appearance::color;
    }
    // NOLINTEND(bugprone-branch-clone)
    result.insert_or_assign(window.id, appearance);
  }

  // Sightings.
  sightings_.clear();
  sightings_.reserve(rules.sites.size());
  for (std::size_t position = 0; position < rules.sites.size(); ++position) {
    const SiteRule& rule = rules.sites[position];
    const KeyState& state = keys[lookup.firstOf(position)];
    SiteSighting sighting{rule.host};
    bool allGray = true;
    bool requested = false;
    for (const std::size_t index : state.windows) {
      const BrowserWindow& window = windows[index];
      if (!window.isOnScreen) continue;
      sighting.visible = true;
      if (result.at(window.id) != Appearance::gray) allGray = false;
      if (const auto request = requests.find(window.id);
          request != requests.end() && request->second == WindowRequest::grayThisWindow) {
        requested = true;
      }
    }
    sighting.gray = sighting.visible && allGray;
    sighting.automaticGray = sighting.gray && rule.pin == SitePin::followSettings && state.active &&
                             state.gray && !showingColor && !requested;
    sightings_.push_back(std::move(sighting));
  }
  return result;
}

SiteStatus VisitTracker::status(const SiteRule& of, const RuleSet& rules, Date now,
                                const Calendar& calendar) const {
  return status(of, rules, Moment::of(now, rules, calendar));
}

SiteStatus VisitTracker::status(const SiteRule& of, const RuleSet& rules,
                                const Moment& moment) const {
  const SiteSettings settings = rules.effectiveSettings(of);
  static const SiteUsage none;
  const auto found = usage_.find(of.host);
  const SiteUsage& usage = found == usage_.end() ? none : found->second;

  SiteStatus status;
  if (settings.trigger.kind == GrayTrigger::Kind::afterLimit) {
    const Used counts = used(settings.trigger, usage, moment);
    status.opensUsed = counts.opens;
    status.minutesUsed = wholeMinutes(counts.seconds);
    status.opensLimit = settings.trigger.opens;
    status.minutesLimit = settings.trigger.minutes;
    status.period = settings.trigger.per;
  }

  using State = SiteStatus::State;
  if (of.pin == SitePin::grayThisSite) {
    status.state = State::keptGray;
  } else if (of.pin == SitePin::showInColor) {
    status.state = State::keptInColor;
  } else if (moment.dayOff) {
    status.state = State::dayOff;
  } else if (!moment.weekday || !settings.days.contains(*moment.weekday)) {
    status.state = State::notToday;
  } else if (settings.hours &&
             !(moment.minuteOfDay &&
               settings.hours->start.contains(*moment.minuteOfDay, settings.hours->end))) {
    status.state = State::outsideHours;
  } else if (usage.phase.isGray()) {
    status.state = State::gray;
  } else {
    status.state = State::color;
  }
  return status;
}

void VisitTracker::browserQuit() {
  std::erase_if(siteByWindow_, [](const auto& entry) { return !AppKey::isApp(entry.second); });
  for (auto& [key, usage] : usage_) {
    if (AppKey::isApp(key)) continue;
    usage.sessionOpens = 0;
    usage.sessionSeconds = 0;
    usage.latched = false;
    usage.phase = Phase::color();
    usage.wasActive = false;
    usage.clockRunning = false;
  }
  for (SiteSighting& sighting : sightings_) {
    if (AppKey::isApp(sighting.host)) continue;
    sighting.visible = false;
    sighting.gray = false;
    sighting.automaticGray = false;
  }
}

TrackerSnapshot VisitTracker::snapshot(Date now, std::optional<Date> sessionStart) const {
  const Date cutoff = now - horizon;
  TrackerSnapshot result;
  result.savedAt = now;
  result.sessionStart = sessionStart;
  for (const auto& [key, usage] : usage_) {
    TrackerSnapshot::SiteCounts counts;
    std::copy_if(usage.opens.begin(), usage.opens.end(), std::back_inserter(counts.opens),
                 [&](Date open) { return open >= cutoff; });
    for (const DateInterval& interval : usage.onScreen) {
      if (interval.end < cutoff) continue;
      counts.onScreen.push_back({std::max(interval.start, cutoff), interval.end});
    }
    counts.sessionOpens = usage.sessionOpens;
    counts.sessionSeconds = usage.sessionSeconds;
    result.sites.emplace(key, std::move(counts));
  }
  return result;
}

void VisitTracker::restore(const TrackerSnapshot& snapshot, Date now, bool sessionContinues) {
  *this = VisitTracker();
  const double age = now - snapshot.savedAt;
  const Date cutoff = now - horizon;
  // NaN fails both comparisons and is not recent.
  const bool recent = age >= 0 && age <= horizon;
  for (const auto& [key, counts] : snapshot.sites) {
    SiteUsage usage;
    if (recent) {
      std::copy_if(counts.opens.begin(), counts.opens.end(), std::back_inserter(usage.opens),
                   [&](Date open) { return open >= cutoff && open <= now; });
      for (const DateInterval& interval : counts.onScreen) {
        if (!(interval.duration() >= 0) || interval.start > now || interval.end < cutoff) continue;
        usage.onScreen.push_back({interval.start, std::min(interval.end, now)});
      }
    }
    if (sessionContinues) {
      usage.sessionOpens = counts.sessionOpens;
      usage.sessionSeconds = counts.sessionSeconds;
    }
    usage_.insert_or_assign(key, std::move(usage));
  }
}

}  // namespace palewick
