#include "PalewickCore/TrackerSnapshot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "PalewickCore/VisitTracker.h"
#include "PalewickCore/VisitTrackerInspection.h"
#include "Platform/Calendar.h"
#include "Platform/Uuid.h"

namespace palewick {
namespace {

constexpr double horizon = 90000;

BrowserWindow on(std::int64_t id, std::string host) {
  return {WindowKey{"com.google.Chrome", id}, std::move(host), true};
}

SiteSettings opensPerHour(std::int64_t opens, StayGray stay = StayGray::untilLeave()) {
  SiteSettings settings = SiteSettings::forNewSites();
  settings.trigger = GrayTrigger::afterLimit(std::nullopt, opens, CountPeriod::hour);
  settings.stayGray = stay;
  return settings;
}

// Takes and restores snapshots of trackers fed readings at moments after `start`.
class TrackerSnapshotTest : public ::testing::Test {
 protected:
  void add(std::string host, SiteSettings settings) {
    rules.sites.push_back(SiteRule{Uuid::random(), std::move(host), std::nullopt, false,
                                   std::move(settings), SitePin::followSettings});
  }

  VisitTracker::Appearances at(double seconds, const std::vector<BrowserWindow>& windows) {
    return tracker.update(rules, windows, start + seconds, calendar, {}, std::nullopt);
  }

  TrackerSnapshot::SiteCounts countsAt(double seconds, const std::string& host = "a.com") const {
    return tracker.snapshot(start + seconds, std::nullopt).sites.at(host);
  }

  Calendar calendar = Calendar::make("UTC", "en_US_POSIX");
  Date start = *calendar.date(12, 0, *calendar.date(2025, 3, 10));
  RuleSet rules = RuleSet::fresh();
  VisitTracker tracker;
};

TEST_F(TrackerSnapshotTest, SnapshotCarriesMomentSessionStartAndEveryTrackedRule) {
  add("a.com", opensPerHour(5));
  add("b.com", opensPerHour(5));
  at(0, {});
  at(5, {on(1, "a.com")});
  at(10, {on(1, "a.com")});
  const auto snapshot = tracker.snapshot(start + 10, start - 600);
  EXPECT_EQ(snapshot.schemaVersion, TrackerSnapshot::currentSchemaVersion);
  EXPECT_EQ(snapshot.schemaVersion, 1);
  EXPECT_EQ(snapshot.savedAt, start + 10);
  EXPECT_EQ(snapshot.sessionStart, start - 600);
  const TrackerSnapshot::SiteCounts a{{start + 5}, {{start + 5, start + 10}}, 1, 5};
  EXPECT_EQ(snapshot.sites.at("a.com"), a);
  EXPECT_EQ(snapshot.sites.at("b.com"), TrackerSnapshot::SiteCounts{});
  EXPECT_EQ(snapshot.sites.size(), 2u);
  EXPECT_FALSE(tracker.snapshot(start + 10, std::nullopt).sessionStart);
}

TEST_F(TrackerSnapshotTest, SnapshotKeepsOnlyTheLastTwentyFiveHours) {
  add("a.com", opensPerHour(1000));
  at(0, {});
  // On screen from 100 to 4300, with an open at 100; another open at 5000.
  for (double t = 100; t <= 4295; t += 5) at(t, {on(1, "a.com")});
  at(4300, {});
  at(5000, {on(1, "a.com")});

  // An open exactly 25 hours old stays; half a second older, it is gone.
  EXPECT_EQ(countsAt(100 + horizon).opens, (std::vector<Date>{start + 100, start + 5000}));
  EXPECT_EQ(countsAt(100.5 + horizon).opens, (std::vector<Date>{start + 5000}));
  // The interval began an hour before the cutoff and ended ten minutes after it.
  const auto counts = countsAt(3700 + horizon);
  ASSERT_EQ(counts.onScreen.size(), 1u);
  EXPECT_EQ(counts.onScreen[0], (DateInterval{start + 3700, start + 4300}));
  EXPECT_TRUE(countsAt(4300.5 + horizon).onScreen.empty());
  // Session counts are copied whatever their age; opens later than now stay in.
  EXPECT_EQ(countsAt(4300.5 + horizon).sessionOpens, 2);
  EXPECT_EQ(countsAt(4300.5 + horizon).sessionSeconds, 4200);
  EXPECT_EQ(countsAt(50).opens, (std::vector<Date>{start + 100, start + 5000}));
}

TEST_F(TrackerSnapshotTest, RestoreBringsBackOnlyWhatLiesWithinTwentyFiveHoursBeforeNow) {
  const Date now = start;
  const Date cutoff = now - horizon;
  TrackerSnapshot snapshot;
  snapshot.savedAt = now - 60;
  TrackerSnapshot::SiteCounts& saved = snapshot.sites["a.com"];
  saved.opens = {cutoff - 0.5, cutoff, now - 10, now, now + 1};
  saved.onScreen = {
      {cutoff - 100, cutoff - 0.5},  // ended before the cutoff: dropped
      {cutoff - 100, cutoff + 50},   // keeps its early start
      {now - 30, now - 40},          // negative duration: passed over
      {now - 20, now + 300},         // the clock was set back: ends at now
      {now + 5, now + 10},           // starts after now: dropped
  };
  saved.sessionOpens = 4;
  saved.sessionSeconds = 77;
  tracker.restore(snapshot, now, true);
  const auto restored = tracker.snapshot(now, std::nullopt).sites.at("a.com");
  EXPECT_EQ(restored.opens, (std::vector<Date>{cutoff, now - 10, now}));
  EXPECT_EQ(restored.onScreen, (std::vector<DateInterval>{{cutoff, cutoff + 50}, {now - 20, now}}));
  EXPECT_EQ(restored.sessionOpens, 4);
  EXPECT_EQ(restored.sessionSeconds, 77);
  // Seen from 50 s earlier the early start shows: it was not raised to the cutoff.
  EXPECT_EQ(tracker.snapshot(now - 50, std::nullopt).sites.at("a.com").onScreen[0].start,
            cutoff - 50);
}

TEST_F(TrackerSnapshotTest, OnlyARecentSnapshotRestoresOpensAndPeriods) {
  struct Case {
    double age;
    bool recent;
  };
  const Case cases[] = {
      {0, true}, {horizon, true}, {horizon + 1, false}, {-1, false}, {NAN, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.age);
    const Date now = start;
    TrackerSnapshot snapshot;
    snapshot.savedAt = now - c.age;
    snapshot.sites["a.com"] = {{now - horizon, now - 10},
                               {{now - horizon - 5, now - horizon}, {now - 20, now - 10}},
                               3,
                               12.5};
    snapshot.sites["b.com"] = {};
    for (const bool sessionContinues : {true, false}) {
      tracker.restore(snapshot, now, sessionContinues);
      const auto restored = tracker.snapshot(now, std::nullopt);
      ASSERT_EQ(restored.sites.size(), 2u);
      const auto& a = restored.sites.at("a.com");
      EXPECT_EQ(a.opens.size(), c.recent ? 2u : 0u);
      EXPECT_EQ(a.onScreen.size(), c.recent ? 2u : 0u);
      EXPECT_EQ(a.sessionOpens, sessionContinues ? 3 : 0);
      EXPECT_EQ(a.sessionSeconds, sessionContinues ? 12.5 : 0);
    }
  }
}

TEST_F(TrackerSnapshotTest, RestoredTrackerStartsAfreshExceptForItsCounts) {
  add("a.com", opensPerHour(1, StayGray::untilChromeQuits()));
  at(0, {});
  at(1, {on(1, "a.com")});
  at(2, {});
  ASSERT_EQ(at(3, {on(1, "a.com")}).at(on(1, "a.com").id), Appearance::gray);  // latched
  const auto snapshot = tracker.snapshot(start + 3, start);

  // Restored two hours later, when the opens have left the rolling hour.
  const double later = 7200;
  tracker.restore(snapshot, start + later, true);
  EXPECT_FALSE(VisitTrackerInspection::lastUpdate(tracker));
  EXPECT_FALSE(VisitTrackerInspection::hasStartingPoint(tracker));
  EXPECT_TRUE(VisitTrackerInspection::siteByWindow(tracker).empty());
  EXPECT_TRUE(tracker.sightings().empty());
  EXPECT_EQ(tracker.status(rules.sites[0], rules, start + later, calendar).state,
            SiteStatus::State::color);
  // The first update takes the window as it is: no open, no time, no latch to gray it.
  EXPECT_EQ(at(later, {on(1, "a.com")}).at(on(1, "a.com").id), Appearance::color);
  EXPECT_EQ(at(later + 5, {on(1, "a.com")}).at(on(1, "a.com").id), Appearance::color);
  const auto counts = countsAt(later + 5);
  EXPECT_EQ(counts.opens, (std::vector<Date>{start + 1, start + 3}));
  EXPECT_EQ(counts.sessionOpens, 2);
  EXPECT_EQ(counts.sessionSeconds, 1 + 5);
}

TEST_F(TrackerSnapshotTest, RestoredCountsStillPassLimits) {
  add("a.com", opensPerHour(2));
  at(0, {});
  for (int i = 1; i <= 3; ++i) {
    at(10.0 * i, {on(1, "a.com")});
    at(10.0 * i + 5, {});
  }
  EXPECT_EQ(tracker.status(rules.sites[0], rules, start + 35, calendar).opensUsed, 3);
  tracker.restore(tracker.snapshot(start + 35, std::nullopt), start + 600, false);
  at(600, {});
  EXPECT_EQ(at(605, {on(1, "a.com")}).at(on(1, "a.com").id), Appearance::gray);
}

}  // namespace
}  // namespace palewick
