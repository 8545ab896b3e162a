#include "PalewickCore/VisitTracker.h"
#include "PalewickCore/VisitTrackerInspection.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "PalewickCore/AppKey.h"
#include "Platform/Calendar.h"
#include "Platform/Uuid.h"

namespace palewick {
namespace {

constexpr const char* chrome = "com.google.Chrome";

BrowserWindow on(std::int64_t id, std::optional<std::string> host) {
  return {WindowKey{chrome, id}, std::move(host), true};
}

BrowserWindow off(std::int64_t id, std::optional<std::string> host) {
  return {WindowKey{chrome, id}, std::move(host), false};
}

WindowKey key(std::int64_t id) { return {chrome, id}; }

SiteSettings limit(std::optional<std::int64_t> minutes, std::optional<std::int64_t> opens,
                   CountPeriod per, StayGray stay = StayGray::untilLeave()) {
  SiteSettings settings = SiteSettings::forNewSites();
  settings.trigger = GrayTrigger::afterLimit(minutes, opens, per);
  settings.stayGray = stay;
  return settings;
}

SiteSettings rightAway(StayGray stay = StayGray::untilLeave()) {
  SiteSettings settings = SiteSettings::forNewSites();
  settings.trigger = GrayTrigger::rightAway();
  settings.stayGray = stay;
  return settings;
}

// Replays readings at chosen moments after `start` against one rule set, in UTC unless a test
// picks another zone.
class VisitTrackerTest : public ::testing::Test {
 protected:
  Date local(int year, int month, int day, int hour, int minute) const {
    return *calendar.date(hour, minute, *calendar.date(year, month, day));
  }

  SiteRule& add(std::string host, SiteSettings settings, SitePin pin = SitePin::followSettings) {
    std::optional<std::string> name;
    if (AppKey::isApp(host)) name = "App";
    rules.sites.push_back(
        SiteRule{Uuid::random(), std::move(host), name, false, std::move(settings), pin});
    return rules.sites.back();
  }

  VisitTracker::Appearances at(double seconds, const std::vector<BrowserWindow>& windows) {
    return tracker.update(rules, windows, start + seconds, calendar, requests, showInColorUntil);
  }

  Appearance appearanceAt(double seconds, const std::vector<BrowserWindow>& windows,
                          std::int64_t id = 1) {
    return at(seconds, windows).at(key(id));
  }

  // The tracker's counts of `host` as a snapshot taken `seconds` after the start shows them.
  TrackerSnapshot::SiteCounts counts(const std::string& host, double seconds) const {
    const auto snapshot = tracker.snapshot(start + seconds, std::nullopt);
    const auto found = snapshot.sites.find(host);
    return found == snapshot.sites.end() ? TrackerSnapshot::SiteCounts{} : found->second;
  }

  SiteStatus statusAt(const std::string& host, double seconds) const {
    for (const SiteRule& rule : rules.sites) {
      if (rule.host == host) return tracker.status(rule, rules, start + seconds, calendar);
    }
    ADD_FAILURE() << "no rule " << host;
    return {};
  }

  Calendar calendar = Calendar::make("UTC", "en_US_POSIX");
  // Monday 2025-03-10, 12:00 UTC.
  Date start = local(2025, 3, 10, 12, 0);
  RuleSet rules = RuleSet::fresh();
  VisitTracker tracker;
  VisitTracker::Requests requests;
  std::optional<Date> showInColorUntil;
};

TEST(WindowKeyTest, DescriptionIsTheBundleIdentifierAHashAndTheNumber) {
  struct Case {
    std::int64_t window;
    const char* text;
  };
  const Case cases[] = {
      {42, "com.google.Chrome#42"},
      {0, "com.google.Chrome#0"},
      {-7, "com.google.Chrome#-7"},
      {std::numeric_limits<std::int64_t>::min(), "com.google.Chrome#-9223372036854775808"},
  };
  for (const Case& c : cases) EXPECT_EQ((WindowKey{chrome, c.window}.description()), c.text);
}

TEST(WindowKeyTest, KeysDifferingInEitherPartAreDifferentMapKeys) {
  std::unordered_map<WindowKey, int> map;
  map[{"com.google.Chrome", 1}] = 1;
  map[{"com.apple.Safari", 1}] = 2;
  map[{"com.google.Chrome", 2}] = 3;
  map[{"com.google.Chrome", 1}] = 4;
  EXPECT_EQ(map.size(), 3u);
  EXPECT_EQ((map[{"com.google.Chrome", 1}]), 4);
  EXPECT_EQ(std::hash<WindowKey>{}({"com.apple.Safari", 9}),
            std::hash<WindowKey>{}({std::string("com.apple.") + "Safari", 9}));
}

TEST_F(VisitTrackerTest, FirstUpdateTakesWindowsAsTheyAreAndTheSecondCreditsTheGap) {
  add("example.com", limit(std::nullopt, 3, CountPeriod::hour));
  at(0, {on(1, "example.com")});
  EXPECT_TRUE(counts("example.com", 0).opens.empty());
  EXPECT_EQ(counts("example.com", 0).sessionSeconds, 0);

  at(5, {on(1, "example.com")});
  const auto later = counts("example.com", 5);
  EXPECT_TRUE(later.opens.empty());
  EXPECT_EQ(later.sessionSeconds, 5);
  ASSERT_EQ(later.onScreen.size(), 1u);
  EXPECT_EQ(later.onScreen[0], (DateInterval{start, start + 5}));
}

TEST_F(VisitTrackerTest, OnlyGapsUpToFifteenSecondsAreCredited) {
  struct Case {
    double gap;
    double credited;
  };
  const Case cases[] = {{5, 5}, {15, 15}, {16, 0}, {15.001, 0}, {0, 0}, {-10, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gap);
    tracker = VisitTracker();
    rules.sites.clear();
    add("example.com", limit(std::nullopt, 3, CountPeriod::hour));
    at(0, {on(1, "example.com")});
    at(5, {on(1, "example.com")});
    at(5 + c.gap, {on(1, "example.com")});
    EXPECT_EQ(counts("example.com", 5 + c.gap).sessionSeconds, 5 + c.credited);
  }
}

TEST_F(VisitTrackerTest, UnbrokenTimeOnScreenStaysOneInterval) {
  add("example.com", limit(std::nullopt, 3, CountPeriod::hour));
  for (int i = 0; i <= 100; ++i) at(5.0 * i, {on(1, "example.com")});
  // A sleep of a minute, then five more readings.
  for (int i = 0; i < 5; ++i) at(560.0 + 5.0 * i, {on(1, "example.com")});
  const auto result = counts("example.com", 580);
  ASSERT_EQ(result.onScreen.size(), 2u);
  EXPECT_EQ(result.onScreen[0], (DateInterval{start, start + 500}));
  EXPECT_EQ(result.onScreen[1], (DateInterval{start + 560, start + 580}));
  EXPECT_EQ(result.sessionSeconds, 520);
}

TEST_F(VisitTrackerTest, TimeOffScreenIsNotCredited) {
  add("example.com", limit(std::nullopt, 3, CountPeriod::hour));
  at(0, {on(1, "example.com")});
  at(5, {off(1, "example.com")});  // the 5 s before this reading still count
  at(10, {off(1, "example.com")});
  at(15, {on(1, "example.com")});
  at(20, {on(1, "example.com")});
  EXPECT_EQ(counts("example.com", 20).sessionSeconds, 10);
}

TEST_F(VisitTrackerTest, CountsOlderThanTwentyFiveHoursAreDroppedAtEveryUpdate) {
  add("example.com", limit(std::nullopt, 100, CountPeriod::day));
  at(0, {});
  at(10, {on(1, "example.com")});  // an open at 10
  at(20, {on(1, "example.com")});  // on screen 10 to 20
  at(90010, {});
  EXPECT_EQ(counts("example.com", 90010).opens.size(), 1u);
  at(90020, {});
  EXPECT_EQ(counts("example.com", 90020).onScreen.size(), 1u);
  at(90020.5, {});
  EXPECT_TRUE(counts("example.com", 90020.5).opens.empty());
  EXPECT_TRUE(counts("example.com", 90020.5).onScreen.empty());
}

TEST_F(VisitTrackerTest, FourthOpenWithinTheHourGraysTheRule) {
  struct Case {
    double fourthOpen;
    Appearance expected;
  };
  // The first open is counted at 10; an open exactly an hour old no longer counts.
  const Case cases[] = {
      {40, Appearance::gray}, {3609, Appearance::gray}, {3610, Appearance::color}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fourthOpen);
    tracker = VisitTracker();
    rules.sites.clear();
    add("example.com", limit(std::nullopt, 3, CountPeriod::hour));
    at(0, {on(1, "other.org")});
    EXPECT_EQ(appearanceAt(10, {on(1, "example.com")}), Appearance::color);
    at(15, {on(1, "other.org")});
    EXPECT_EQ(appearanceAt(20, {on(1, "example.com")}), Appearance::color);
    at(25, {on(1, "other.org")});
    EXPECT_EQ(appearanceAt(30, {on(1, "example.com")}), Appearance::color);
    at(c.fourthOpen - 5, {on(1, "other.org")});
    EXPECT_EQ(appearanceAt(c.fourthOpen, {on(1, "example.com")}), c.expected);
  }
}

TEST_F(VisitTrackerTest, OpensFollowWhatEachWindowNewlyShowsOnScreen) {
  add("a.com", limit(std::nullopt, 100, CountPeriod::hour));
  add("b.com", limit(std::nullopt, 100, CountPeriod::hour));
  at(0, {});
  at(1, {on(1, "a.com")});                   // a: 1
  at(2, {on(1, "b.com")});                   // b: 1
  at(3, {on(1, "a.com")});                   // a: 2
  at(4, {on(1, "www.a.com")});               // the same rule: no open
  at(5, {on(1, std::nullopt)});              // a page without a host
  at(6, {on(1, "a.com")});                   // a: 3
  at(7, {off(2, "b.com"), on(1, "a.com")});  // off screen: not yet
  at(8, {off(2, "b.com"), on(1, "a.com")});  //
  at(9, {on(2, "b.com"), on(1, "a.com")});   // b: 2, when first seen on screen
  at(10, {on(3, "b.com"), on(4, "b.com")});  // b: 4, and window 1 is gone
  at(11, {on(1, "a.com"), on(3, "b.com")});  // a: 4
  EXPECT_EQ(counts("a.com", 11).opens.size(), 4u);
  EXPECT_EQ(counts("a.com", 11).sessionOpens, 4);
  EXPECT_EQ(counts("b.com", 11).opens,
            (std::vector<Date>{start + 2, start + 9, start + 10, start + 10}));
}

TEST_F(VisitTrackerTest, WindowMovingOffScreenToAnotherSiteKeepsItsEarlierAssignment) {
  add("a.com", limit(std::nullopt, 100, CountPeriod::hour));
  add("b.com", limit(std::nullopt, 100, CountPeriod::hour));
  at(0, {on(1, "a.com")});
  at(1, {off(1, "b.com")});
  EXPECT_EQ(VisitTrackerInspection::siteByWindow(tracker).at(key(1)), "a.com");
  at(2, {off(1, "a.com")});  // back where it was: no open for a.com
  at(3, {on(1, "a.com")});
  EXPECT_TRUE(counts("a.com", 3).opens.empty());
  EXPECT_TRUE(counts("b.com", 3).opens.empty());
}

TEST_F(VisitTrackerTest, MinutesPerDayCountOnlyTheTimeSinceMidnight) {
  add("example.com", limit(10, std::nullopt, CountPeriod::day));
  start = local(2025, 3, 10, 23, 55);
  // Five minutes before midnight and ten after it, in readings 10 s apart.
  Appearance last = Appearance::color;
  double grayAt = -1;
  for (double t = 0; t <= 1200 && grayAt < 0; t += 10) {
    last = appearanceAt(t, {on(1, "example.com")});
    if (last == Appearance::gray) grayAt = t;
  }
  EXPECT_EQ(grayAt, 900);  // 600 s after midnight
}

TEST_F(VisitTrackerTest, DayCountsFollowTheLocalDayAcrossClockChanges) {
  // Berlin's clocks went back on 2025-10-26: that day had 25 hours, and opens from its first
  // minutes still count at its last.
  calendar = Calendar::make("Europe/Berlin", "de_DE");
  add("example.com", limit(std::nullopt, 3, CountPeriod::day));
  start = local(2025, 10, 26, 0, 1);
  at(0, {});
  at(1, {on(1, "example.com")});
  at(2, {});
  at(3, {on(1, "example.com")});
  at(4, {});
  at(5, {on(1, "example.com")});
  const double lastMinute = local(2025, 10, 26, 23, 59) - start;
  EXPECT_EQ(lastMinute, 24 * 3600 + 58 * 60);
  at(lastMinute - 1, {});
  EXPECT_EQ(appearanceAt(lastMinute, {on(1, "example.com")}), Appearance::gray);
  EXPECT_EQ(statusAt("example.com", lastMinute).opensUsed, 4);
  // The next local day starts afresh.
  const double nextDay = local(2025, 10, 27, 0, 0) - start;
  EXPECT_EQ(statusAt("example.com", nextDay).opensUsed, 0);
}

TEST_F(VisitTrackerTest, ActiveHoursAndWeekdaysFollowTheLocalTimeAcrossClockChanges) {
  calendar = Calendar::make("America/New_York", "en_US");
  SiteSettings settings = rightAway();
  settings.hours = ActiveHours{{9, 0}, {17, 0}};
  settings.days = {Weekday::sunday, Weekday::monday};
  add("example.com", settings);
  struct Case {
    Date moment;
    SiteStatus::State state;
  };
  // New York moved its clocks forward on Sunday 2025-03-09.
  const Case cases[] = {
      {local(2025, 3, 8, 12, 0), SiteStatus::State::notToday},
      {local(2025, 3, 9, 8, 59), SiteStatus::State::outsideHours},
      {local(2025, 3, 9, 9, 0), SiteStatus::State::color},
      {local(2025, 3, 9, 16, 59), SiteStatus::State::color},
      {local(2025, 3, 9, 17, 0), SiteStatus::State::outsideHours},
      {local(2025, 3, 10, 9, 0), SiteStatus::State::color},
      {local(2025, 3, 11, 9, 0), SiteStatus::State::notToday},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.moment.debugText());
    EXPECT_EQ(tracker.status(rules.sites[0], rules, c.moment, calendar).state, c.state);
    VisitTracker fresh;
    const auto appearance =
        fresh.update(rules, {on(1, "example.com")}, c.moment, calendar, requests, std::nullopt);
    EXPECT_EQ(appearance.at(key(1)),
              c.state == SiteStatus::State::color ? Appearance::gray : Appearance::color);
  }
}

TEST_F(VisitTrackerTest, RuleComingIntoForceWithAWindowOnScreenCountsOneOpen) {
  SiteSettings settings = limit(std::nullopt, 100, CountPeriod::hour);
  settings.hours = ActiveHours{{13, 0}, {14, 0}};
  add("example.com", settings);
  at(0, {on(1, "example.com")});  // 12:00, before the hours
  at(10, {on(1, "a.com")});
  at(20, {on(1, "example.com")});  // a new open of a rule that does not apply: not counted
  at(30, {on(1, "example.com")});
  EXPECT_TRUE(counts("example.com", 30).opens.empty());
  EXPECT_EQ(counts("example.com", 30).sessionSeconds, 0);
  at(3600, {on(1, "example.com")});  // 13:00
  at(3605, {on(1, "example.com")});
  EXPECT_EQ(counts("example.com", 3605).opens, (std::vector<Date>{start + 3600}));
  EXPECT_EQ(counts("example.com", 3605).sessionSeconds, 5);
}

TEST_F(VisitTrackerTest, GrayPhaseEndsAtOnceWhenTheRuleStopsApplying) {
  SiteSettings settings = rightAway();
  settings.hours = ActiveHours{{12, 0}, {12, 1}};
  add("example.com", settings);
  EXPECT_EQ(appearanceAt(0, {on(1, "example.com")}), Appearance::gray);
  EXPECT_EQ(statusAt("example.com", 0).state, SiteStatus::State::gray);
  EXPECT_EQ(appearanceAt(60, {on(1, "example.com")}), Appearance::color);
  EXPECT_EQ(statusAt("example.com", 60).state, SiteStatus::State::outsideHours);
  EXPECT_EQ(statusAt("example.com", 24 * 3600).state, SiteStatus::State::color);
}

TEST_F(VisitTrackerTest, DayOffKeepsRulesInColorExceptPinsAndRequests) {
  rules.daysOff.push_back(DayOff{Uuid::random(), "Holiday", 3, 10, std::nullopt});
  add("a.com", rightAway());
  add("b.com", rightAway(), SitePin::grayThisSite);
  requests[key(3)] = WindowRequest::grayThisWindow;
  const auto result = at(0, {on(1, "a.com"), on(2, "b.com"), on(3, "a.com")});
  EXPECT_EQ(result.at(key(1)), Appearance::color);
  EXPECT_EQ(result.at(key(2)), Appearance::gray);
  EXPECT_EQ(result.at(key(3)), Appearance::gray);
  EXPECT_EQ(statusAt("a.com", 0).state, SiteStatus::State::dayOff);
  EXPECT_EQ(statusAt("b.com", 0).state, SiteStatus::State::keptGray);
}

TEST_F(VisitTrackerTest, ForMinutesGraysForItsTimeThenColorsTheRestOfTheVisit) {
  add("example.com", limit(std::nullopt, 1, CountPeriod::day, StayGray::forMinutes(5)));
  at(0, {});
  at(1, {on(1, "example.com")});
  at(2, {on(1, "a.com")});
  EXPECT_EQ(appearanceAt(10, {on(1, "example.com")}), Appearance::gray);  // the second open
  EXPECT_EQ(appearanceAt(309, {on(1, "example.com")}), Appearance::gray);
  EXPECT_EQ(appearanceAt(310, {on(1, "example.com")}), Appearance::color);
  EXPECT_EQ(statusAt("example.com", 310).state, SiteStatus::State::color);
  // Still the same visit, however long, and even in another window of the rule.
  EXPECT_EQ(appearanceAt(1000, {on(1, "example.com"), on(2, "example.com")}), Appearance::color);
  // Once no window remains, the next one tests the limit anew, which is still passed.
  at(1001, {});
  EXPECT_EQ(appearanceAt(1002, {on(1, "example.com")}), Appearance::gray);
}

TEST_F(VisitTrackerTest, ForMinutesGrayTimeRunsOutWithoutAnyWindow) {
  add("example.com", rightAway(StayGray::forMinutes(5)));
  EXPECT_EQ(appearanceAt(0, {on(1, "example.com")}), Appearance::gray);
  at(10, {});
  EXPECT_EQ(statusAt("example.com", 10).state, SiteStatus::State::gray);
  at(299, {});
  EXPECT_EQ(statusAt("example.com", 299).state, SiteStatus::State::gray);
  at(300, {});
  EXPECT_EQ(statusAt("example.com", 300).state, SiteStatus::State::color);
}

TEST_F(VisitTrackerTest, UntilLeaveGraysUntilNoWindowOfTheRuleRemains) {
  add("example.com", limit(std::nullopt, 1, CountPeriod::hour));
  at(0, {});
  at(1, {on(1, "example.com")});
  at(2, {});
  EXPECT_EQ(appearanceAt(3, {on(1, "example.com")}), Appearance::gray);
  // Off screen it still counts as present.
  EXPECT_EQ(appearanceAt(4, {off(1, "example.com")}), Appearance::gray);
  at(5, {});
  EXPECT_EQ(statusAt("example.com", 5).state, SiteStatus::State::color);
  // An hour later the opens have left the period: the window comes back in color.
  at(4000, {});
  EXPECT_EQ(appearanceAt(4001, {on(1, "example.com")}), Appearance::color);
}

TEST_F(VisitTrackerTest, UntilChromeQuitsGraysEveryLaterVisitUntilTheSessionEnds) {
  add("example.com", limit(std::nullopt, 1, CountPeriod::hour, StayGray::untilChromeQuits()));
  at(0, {});
  at(1, {on(1, "example.com")});
  at(2, {});
  EXPECT_EQ(appearanceAt(3, {on(1, "example.com")}), Appearance::gray);
  at(4, {});
  EXPECT_EQ(statusAt("example.com", 4).state, SiteStatus::State::color);
  // Long after the opens have left the rolling hour.
  at(20000, {});
  EXPECT_EQ(appearanceAt(20001, {off(2, "example.com")}, 2), Appearance::gray);
  tracker.browserQuit();
  at(20002, {});
  EXPECT_EQ(appearanceAt(20003, {on(2, "example.com")}, 2), Appearance::color);
}

TEST_F(VisitTrackerTest, LatchIsReleasedWhenTheRuleAppliesWithAnotherStay) {
  add("example.com", limit(std::nullopt, 1, CountPeriod::hour, StayGray::untilChromeQuits()));
  at(0, {});
  at(1, {on(1, "example.com")});
  at(2, {});
  EXPECT_EQ(appearanceAt(3, {on(1, "example.com")}), Appearance::gray);
  at(4, {});
  rules.sites[0].settings.stayGray = StayGray::untilLeave();
  at(20000, {});
  rules.sites[0].settings.stayGray = StayGray::untilChromeQuits();
  EXPECT_EQ(appearanceAt(20001, {on(1, "example.com")}), Appearance::color);
}

TEST_F(VisitTrackerTest, RightAwayGraysAnyWindowOfTheRuleOnScreenOrNot) {
  add("example.com", rightAway());
  EXPECT_EQ(appearanceAt(0, {off(1, "example.com")}), Appearance::gray);
  EXPECT_EQ(appearanceAt(5, {off(1, "sub.example.com")}), Appearance::gray);
}

TEST_F(VisitTrackerTest, HugeMinuteLimitsAreNeverReachedAndNeverFail) {
  constexpr std::int64_t huge = std::numeric_limits<std::int64_t>::max();
  add("a.com", limit(huge, std::nullopt, CountPeriod::session));
  add("b.com", rightAway(StayGray::forMinutes(huge)));
  add("c.com", limit(huge / 60 + 1, std::nullopt, CountPeriod::hour));
  for (double t = 0; t <= 60; t += 5) {
    at(t, {on(1, "a.com"), on(2, "b.com"), on(3, "c.com")});
  }
  const auto result = at(1e9, {on(1, "a.com"), on(2, "b.com"), on(3, "c.com")});
  EXPECT_EQ(result.at(key(1)), Appearance::color);
  EXPECT_EQ(result.at(key(2)), Appearance::gray);
  EXPECT_EQ(result.at(key(3)), Appearance::color);
  EXPECT_EQ(statusAt("a.com", 1e9).minutesLimit, huge);
}

TEST_F(VisitTrackerTest, AppearanceIsDecidedByRequestPinShowingColorAndPhaseInThatOrder) {
  struct Case {
    const char* name;
    bool ruleGray;  // the rule is in its gray phase
    SitePin pin;
    bool requested;
    bool showingColor;
    Appearance appearance;
    bool automaticGray;
  };
  const Case cases[] = {
      {"gray phase", true, SitePin::followSettings, false, false, Appearance::gray, true},
      {"color phase", false, SitePin::followSettings, false, false, Appearance::color, false},
      {"request", false, SitePin::followSettings, true, false, Appearance::gray, false},
      {"request on gray rule", true, SitePin::followSettings, true, false, Appearance::gray, false},
      {"pinned gray", false, SitePin::grayThisSite, false, false, Appearance::gray, false},
      {"pinned gray, gray phase", true, SitePin::grayThisSite, false, false, Appearance::gray,
       false},
      {"pinned color", true, SitePin::showInColor, false, false, Appearance::color, false},
      {"showing color", true, SitePin::followSettings, false, true, Appearance::color, false},
      {"showing color, pinned gray", true, SitePin::grayThisSite, false, true, Appearance::color,
       false},
      {"showing color, request", true, SitePin::followSettings, true, true, Appearance::gray,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tracker = VisitTracker();
    rules.sites.clear();
    requests.clear();
    add("example.com", c.ruleGray ? rightAway() : limit(std::nullopt, 5, CountPeriod::hour), c.pin);
    if (c.requested) requests[key(1)] = WindowRequest::grayThisWindow;
    showInColorUntil = c.showingColor ? std::optional<Date>(start + 1) : std::nullopt;
    EXPECT_EQ(appearanceAt(0, {on(1, "example.com")}), c.appearance);
    ASSERT_EQ(tracker.sightings().size(), 1u);
    EXPECT_EQ(
        tracker.sightings()[0],
        (SiteSighting{"example.com", true, c.appearance == Appearance::gray, c.automaticGray}));
  }
}

TEST_F(VisitTrackerTest, ShowingColorEndsAtItsMoment) {
  add("example.com", rightAway());
  showInColorUntil = start + 10;
  EXPECT_EQ(appearanceAt(9.5, {on(1, "example.com")}), Appearance::color);
  EXPECT_EQ(appearanceAt(10, {on(1, "example.com")}), Appearance::gray);
}

TEST_F(VisitTrackerTest, WindowsWithoutARuleAreNotListedUnlessRequested) {
  add("example.com", rightAway());
  requests[key(2)] = WindowRequest::grayThisWindow;
  requests[key(3)] = WindowRequest::followSettings;
  const auto result =
      at(0, {on(1, std::nullopt), on(2, std::nullopt), on(3, "other.org"), on(4, "example.com")});
  EXPECT_EQ(result.size(), 4u);
  EXPECT_EQ(result.at(key(1)), Appearance::notListed);
  EXPECT_EQ(result.at(key(2)), Appearance::gray);
  EXPECT_EQ(result.at(key(3)), Appearance::notListed);
  EXPECT_EQ(result.at(key(4)), Appearance::gray);
  EXPECT_EQ(tracker.sightings(), (std::vector<SiteSighting>{{"example.com", true, true, true}}));
}

TEST_F(VisitTrackerTest, SightingsFollowTheOnScreenWindowsOfEachRuleInListOrder) {
  add("b.com", rightAway());
  add("a.com", limit(std::nullopt, 5, CountPeriod::hour));
  add("c.com", rightAway());
  add("d.com", rightAway());
  requests[key(4)] = WindowRequest::grayThisWindow;
  at(0, {off(1, "c.com"), on(2, "b.com"), on(3, "a.com"), on(4, "a.com"), off(5, "a.com")});
  EXPECT_EQ(tracker.sightings(), (std::vector<SiteSighting>{
                                     {"b.com", true, true, true},
                                     {"a.com", true, false, false},   // one of two is gray
                                     {"c.com", false, false, false},  // only off screen
                                     {"d.com", false, false, false},
                                 }));
}

TEST_F(VisitTrackerTest, RemovedRuleLosesItsCountsAndStartsAfreshWhenListedAgain) {
  add("example.com", limit(std::nullopt, 5, CountPeriod::hour));
  at(0, {});
  at(1, {on(1, "example.com")});
  at(2, {on(1, "example.com")});
  EXPECT_EQ(counts("example.com", 2).opens.size(), 1u);
  const SiteRule removed = rules.sites[0];
  rules.sites.clear();
  at(3, {on(1, "example.com")});
  EXPECT_TRUE(tracker.snapshot(start + 3, std::nullopt).sites.empty());
  EXPECT_TRUE(tracker.sightings().empty());
  rules.sites.push_back(removed);
  at(4, {on(1, "example.com")});  // the window newly shows a listed site
  EXPECT_EQ(counts("example.com", 4).opens, (std::vector<Date>{start + 4}));
  EXPECT_EQ(counts("example.com", 4).sessionSeconds, 0);
}

TEST_F(VisitTrackerTest, CountsFollowTheirKeyWhenTheListIsReorderedOrItsSettingsChange) {
  add("a.example", limit(std::nullopt, 5, CountPeriod::hour));
  add("b.example", limit(std::nullopt, 5, CountPeriod::hour));
  at(0, {});
  at(1, {on(1, "a.example"), on(2, "b.example")});
  at(2, {on(1, "a.example"), on(3, "b.example")});  // a second open of b
  std::swap(rules.sites[0], rules.sites[1]);
  at(3, {on(1, "a.example"), on(3, "b.example")});
  EXPECT_EQ(counts("a.example", 3).opens.size(), 1u);
  EXPECT_EQ(counts("b.example", 3).opens.size(), 2u);
  EXPECT_EQ(tracker.sightings()[0].host, "b.example");
  // Same keys, new settings: the next update reads the settings in force.
  rules.sites[1].settings = rightAway();
  const auto result = at(4, {on(1, "a.example"), on(3, "b.example")});
  EXPECT_EQ(result.at(key(1)), Appearance::gray);
  EXPECT_EQ(result.at(key(3)), Appearance::color);
}

TEST_F(VisitTrackerTest, CopiedTrackersCountApart) {
  add("a.example", limit(std::nullopt, 5, CountPeriod::hour));
  at(0, {});
  at(1, {on(1, "a.example")});
  VisitTracker copy = tracker;
  copy.update(rules, {on(2, "a.example")}, start + 2, calendar, requests, std::nullopt);
  at(2, {on(1, "a.example")});
  EXPECT_EQ(copy.snapshot(start + 2, std::nullopt).sites.at("a.example").opens.size(), 2u);
  EXPECT_EQ(counts("a.example", 2).opens.size(), 1u);
  tracker = copy;
  at(3, {on(2, "a.example"), on(4, "a.example")});
  EXPECT_EQ(counts("a.example", 3).opens.size(), 3u);
}

TEST_F(VisitTrackerTest, AppWindowsCountUnderTheirAppKey) {
  add("app:com.example.Editor", limit(std::nullopt, 1, CountPeriod::session));
  const BrowserWindow editor{{"com.example.Editor", 77}, "app:com.example.Editor", true};
  at(0, {});
  at(1, {editor});
  at(2, {});
  const auto result = at(3, {editor});
  EXPECT_EQ(result.at(editor.id), Appearance::gray);  // read per day: two opens today
  EXPECT_EQ(statusAt("app:com.example.Editor", 3).period, CountPeriod::day);
}

TEST_F(VisitTrackerTest, StatusCountsAsTheLimitTestDoes) {
  struct Case {
    const char* name;
    SiteSettings settings;
    SiteStatus expected;
  };
  // Restored counts: opens 30 min and 2 h before now, 119.9 s on screen in the last hour and
  // 59.9 s before it but today; 7 opens and 1000 s this session.
  const Case cases[] = {
      {"right away", rightAway(), {.state = SiteStatus::State::color}},
      {"minutes per hour",
       limit(10, std::nullopt, CountPeriod::hour),
       {.state = SiteStatus::State::color,
        .opensUsed = 1,
        .minutesUsed = 1,
        .minutesLimit = 10,
        .period = CountPeriod::hour}},
      {"opens per day",
       limit(std::nullopt, 4, CountPeriod::day),
       {.state = SiteStatus::State::color,
        .opensUsed = 2,
        .opensLimit = 4,
        .minutesUsed = 2,
        .period = CountPeriod::day}},
      {"both per session",
       limit(20, 9, CountPeriod::session),
       {.state = SiteStatus::State::color,
        .opensUsed = 7,
        .opensLimit = 9,
        .minutesUsed = 16,
        .minutesLimit = 20,
        .period = CountPeriod::session}},
  };
  const Date now = start;
  TrackerSnapshot saved;
  saved.savedAt = now - 1;
  saved.sites["example.com"] = {{now - 7200, now - 1800},
                                {{now - 5000, now - 5000 + 59.9}, {now - 600, now - 600 + 119.9}},
                                7,
                                1000};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rules.sites.clear();
    add("example.com", c.settings);
    tracker.restore(saved, now, true);
    EXPECT_EQ(statusAt("example.com", 0), c.expected);
  }
}

TEST_F(VisitTrackerTest, StatusOfAShortStayReportsWholeMinutesTruncated) {
  add("example.com", limit(10, std::nullopt, CountPeriod::session));
  struct Case {
    double seconds;
    std::int64_t minutes;
  };
  const Case cases[] = {
      {59.9, 0}, {60, 1}, {119.9, 1}, {1e300, std::numeric_limits<std::int64_t>::max()}};
  for (const Case& c : cases) {
    TrackerSnapshot saved;
    saved.savedAt = start;
    saved.sites["example.com"].sessionSeconds = c.seconds;
    tracker.restore(saved, start, true);
    EXPECT_EQ(statusAt("example.com", 0).minutesUsed, c.minutes) << c.seconds;
  }
}

TEST_F(VisitTrackerTest, StatusStatesFollowPinsScheduleAndPhase) {
  SiteSettings afternoon = rightAway();
  afternoon.hours = ActiveHours{{14, 0}, {18, 0}};
  SiteSettings weekend = rightAway();
  weekend.hours = ActiveHours{{11, 0}, {13, 0}};
  weekend.days = {Weekday::saturday, Weekday::sunday};
  add("kept-gray.com", rightAway(), SitePin::grayThisSite);
  add("kept-color.com", rightAway(), SitePin::showInColor);
  add("afternoon.com", afternoon);
  add("weekend.com", weekend);
  add("gray.com", rightAway());
  add("unseen.com", rightAway());
  add("passed.com", limit(std::nullopt, 1, CountPeriod::hour));
  at(0, {});
  at(1, {on(1, "gray.com"), on(2, "passed.com")});
  at(2, {on(1, "gray.com")});
  at(3, {on(1, "gray.com"), on(2, "passed.com")});
  at(4, {on(1, "gray.com")});  // the limit of passed.com is passed, but no window shows it
  const std::pair<const char*, SiteStatus::State> expected[] = {
      {"kept-gray.com", SiteStatus::State::keptGray},
      {"kept-color.com", SiteStatus::State::keptInColor},
      {"afternoon.com", SiteStatus::State::outsideHours},
      {"weekend.com", SiteStatus::State::notToday},
      {"gray.com", SiteStatus::State::gray},
      {"unseen.com", SiteStatus::State::color},
      {"passed.com", SiteStatus::State::color},
  };
  for (const auto& [host, state] : expected) EXPECT_EQ(statusAt(host, 4).state, state) << host;
  EXPECT_EQ(statusAt("passed.com", 4).opensUsed, 2);
}

TEST_F(VisitTrackerTest, BrowserQuitEndsTheSessionOfWebRulesOnly) {
  add("example.com", limit(std::nullopt, 9, CountPeriod::session, StayGray::untilChromeQuits()));
  add("app:com.example.Editor", rightAway());
  const BrowserWindow editor{{"com.example.Editor", 77}, "app:com.example.Editor", true};
  at(0, {editor});
  for (int i = 1; i <= 10; ++i) {
    at(2.0 * i - 1, {editor});
    at(2.0 * i, {editor, on(1, "example.com")});  // ten opens, the tenth grays
  }
  ASSERT_EQ(tracker.sightings()[0], (SiteSighting{"example.com", true, true, true}));
  const SiteSighting appSighting = tracker.sightings()[1];
  const auto before = counts("app:com.example.Editor", 20);

  tracker.browserQuit();

  const auto web = counts("example.com", 20);
  EXPECT_EQ(web.opens.size(), 10u);
  EXPECT_EQ(web.sessionOpens, 0);
  EXPECT_EQ(web.sessionSeconds, 0);
  EXPECT_EQ(tracker.sightings()[0], (SiteSighting{"example.com", false, false, false}));
  EXPECT_EQ(tracker.sightings()[1], appSighting);
  EXPECT_EQ(counts("app:com.example.Editor", 20), before);
  EXPECT_EQ(statusAt("app:com.example.Editor", 20).state, SiteStatus::State::gray);
  EXPECT_EQ(statusAt("example.com", 20).state, SiteStatus::State::color);
  EXPECT_EQ(VisitTrackerInspection::siteByWindow(tracker).size(), 1u);
  EXPECT_EQ(VisitTrackerInspection::siteByWindow(tracker).count(editor.id), 1u);
  EXPECT_TRUE(VisitTrackerInspection::hasStartingPoint(tracker));
  EXPECT_EQ(VisitTrackerInspection::lastUpdate(tracker), start + 20);

  // No time is credited up to the next reading, and the window open then is a new open.
  at(25, {editor, on(1, "example.com")});
  EXPECT_EQ(counts("example.com", 25).sessionSeconds, 0);
  EXPECT_EQ(counts("example.com", 25).sessionOpens, 1);
  EXPECT_EQ(tracker.sightings()[0], (SiteSighting{"example.com", true, false, false}));
}

}  // namespace
}  // namespace palewick
