#include "PalewickCore/UsageRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "Support/UsageHistoryPrinting.h"

namespace palewick {

namespace {

using Totals = UsageHistory::Totals;
using StopReason = UsageHistory::StopReason;
constexpr double hour = 3600;

Date local(const Calendar& calendar, long year, long month, long day, int hh = 0, int mm = 0,
           double ss = 0) {
  return *calendar.date(hh, mm, *calendar.date(year, month, day)) + ss;
}

struct Flags {
  bool visible = true;
  bool gray = false;
  bool automaticGray = false;
};

SiteSighting sighting(const std::string& host, Flags flags = {}) {
  return SiteSighting{host, flags.visible, flags.gray, flags.automaticGray};
}

constexpr Flags away{false, false, false};
constexpr Flags inView{true, false, false};
constexpr Flags grayByRule{true, true, true};
constexpr Flags grayOnRequest{true, true, false};

// Replays recordings of one run, at chosen moments, in Berlin (clocks forward on 2025-03-30,
// back on 2025-10-26).
class UsageRecorderTest : public ::testing::Test {
 protected:
  Calendar calendar = Calendar::make("Europe/Berlin", "de_DE");
  UsageRecorder recorder{UsageHistory()};
  Date tenOClock = local(calendar, 2025, 6, 2, 10);

  UsageRecorderTest() { recorder.appStarted(tenOClock - 3600, std::nullopt, calendar); }

  void record(Date at, std::vector<SiteSighting> sightings, bool observing = true) {
    recorder.record(sightings, at, observing, calendar);
  }
  void recordSite(Date at, Flags flags, bool observing = true) {
    record(at, {sighting("news.example", flags)}, observing);
  }
  Totals totals(const std::string& day, const std::string& host = "news.example") const {
    const auto& days = recorder.history().days;
    const auto found = days.find(day);
    if (found == days.end()) return {};
    const auto site = found->second.sites.find(host);
    return site == found->second.sites.end() ? Totals{} : site->second;
  }
};

TEST_F(UsageRecorderTest, OnlyGapsOfAtMostFifteenSecondsAreCredited) {
  struct Case {
    const char* what;
    double gap;
    double credited;
  };
  const Case cases[] = {
      {"fifteen seconds", 15, 15},
      {"just over fifteen", 15.5, 0},
      {"the same moment", 0, 0},
      {"a clock set back", -5, 0},
  };
  for (const auto& c : cases) {
    UsageRecorder fresh{UsageHistory()};
    fresh.appStarted(tenOClock, std::nullopt, calendar);
    fresh.record(std::vector{sighting("news.example", inView)}, tenOClock, true, calendar);
    // A site first seen in the later recording shows that it still counts visits.
    fresh.record(std::vector{sighting("news.example", inView), sighting("mail.example", inView)},
                 tenOClock + c.gap, true, calendar);
    const auto& day = fresh.history().days.at("2025-06-02");
    EXPECT_EQ(day.sites.at("news.example"), (Totals{c.credited, 0, 1, 0, 0})) << c.what;
    EXPECT_EQ(day.sites.at("mail.example"), (Totals{0, 0, 1, 0, 0})) << c.what;
  }
}

TEST_F(UsageRecorderTest, TimeGoesToWhatWasOnScreenAtTheEarlierRecording) {
  recordSite(tenOClock, away);
  recordSite(tenOClock + 10, grayOnRequest);  // the gap before it is not its time
  recordSite(tenOClock + 20, inView);         // the last 10 s were gray
  recordSite(tenOClock + 30, away);           // and these 10 s in color
  recordSite(tenOClock + 40, inView);
  EXPECT_EQ(totals("2025-06-02"), (Totals{20, 10, 1, 0, 0}));
}

TEST_F(UsageRecorderTest, APauseHidesEverySiteButCreditsTheTimeBeforeIt) {
  recordSite(tenOClock, grayOnRequest);
  recordSite(tenOClock + 5, grayOnRequest, false);
  recordSite(tenOClock + 10, grayOnRequest, false);
  EXPECT_EQ(totals("2025-06-02"), (Totals{5, 5, 1, 0, 0}));
}

TEST_F(UsageRecorderTest, TimeIsCutAtLocalMidnightAlsoWhenTheClocksChangeThere) {
  struct Case {
    const char* zone;
    Date first;
    double gap;
    std::vector<std::pair<std::string, double>> days;
  };
  const Calendar santiago = Calendar::make("America/Santiago", "es_CL");
  const Case cases[] = {
      {"Europe/Berlin",
       local(calendar, 2025, 6, 2, 23, 59, 55),
       10,
       {{"2025-06-02", 5}, {"2025-06-03", 5}}},
      // Midnight is skipped: 23:59:55 is followed by 01:00:00.
      {"America/Santiago",
       local(santiago, 2024, 9, 7, 23, 59, 55),
       10,
       {{"2024-09-07", 5}, {"2024-09-08", 5}}},
      // 24:00 turns back into 23:00: ten seconds later it is still the same day.
      {"America/Santiago", local(santiago, 2025, 4, 5, 23, 59, 55), 10, {{"2025-04-05", 10}}},
      // Berlin's 02:00 becomes 03:00 within the day.
      {"Europe/Berlin", local(calendar, 2025, 3, 30, 1, 59, 55), 10, {{"2025-03-30", 10}}},
  };
  for (const auto& c : cases) {
    const Calendar zone = Calendar::make(c.zone, "en_US_POSIX");
    UsageRecorder fresh{UsageHistory()};
    fresh.appStarted(c.first, std::nullopt, zone);
    fresh.record(std::vector{sighting("news.example", grayOnRequest)}, c.first, true, zone);
    fresh.record(std::vector{sighting("news.example", away)}, c.first + c.gap, true, zone);
    double total = 0;
    for (const auto& [day, seconds] : c.days) {
      const auto& entry = fresh.history().days.at(day).sites.at("news.example");
      EXPECT_EQ(entry.seconds, seconds) << c.zone << " " << day;
      EXPECT_EQ(entry.graySeconds, seconds) << c.zone << " " << day;
      total += entry.seconds;
    }
    EXPECT_EQ(total, c.gap) << c.zone;
    EXPECT_EQ(fresh.history().days.at(c.days.front().first).sites.at("news.example").visits, 1);
  }
}

TEST_F(UsageRecorderTest, AVisitEndsOnlyAfterThirtySecondsOutOfView) {
  struct Case {
    const char* what;
    std::vector<std::pair<double, Flags>> steps;  // seconds after 10:00, flags
    bool observing;                               // of the steps out of view
    std::int64_t visits;
  };
  const Case cases[] = {
      {"back after 29 s", {{-5, inView}, {0, away}, {15, away}, {29, inView}}, true, 1},
      {"back after 30 s", {{-5, inView}, {0, away}, {15, away}, {30, inView}}, true, 2},
      {"the grace runs from the first recording away",
       {{-5, inView}, {0, away}, {20, away}, {40, inView}},
       true,
       2},
      {"a pause of 29 s", {{-5, inView}, {0, inView}, {29, inView}}, false, 1},
      {"a pause of 30 s", {{-5, inView}, {0, inView}, {30, inView}}, false, 2},
  };
  for (const auto& c : cases) {
    UsageRecorder fresh{UsageHistory()};
    fresh.appStarted(tenOClock - 60, std::nullopt, calendar);
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const bool first = i == 0;
      const bool last = i + 1 == c.steps.size();
      const auto& [offset, flags] = c.steps[i];
      fresh.record(std::vector{sighting("news.example", flags)}, tenOClock + offset,
                   first || last || c.observing, calendar);
    }
    EXPECT_EQ(fresh.history().days.at("2025-06-02").sites.at("news.example").visits, c.visits)
        << c.what;
  }
}

struct Step {
  double offset;  // seconds after the moment the site first turned gray
  Flags flags;
  bool observing = true;
  std::int64_t left = 0;  // grayLeft and grayStayed expected after this step
  std::int64_t stayed = 0;
};

struct MomentCase {
  const char* what;
  std::vector<Step> steps;
};

void PrintTo(const MomentCase& c, std::ostream* out) { *out << c.what; }

class GrayMomentTest : public UsageRecorderTest,
                       public ::testing::WithParamInterface<MomentCase> {};

TEST_P(GrayMomentTest, CountsWhetherTheUserLeftOrStayedOnceTheGrayWindowHasPassed) {
  for (const Step& step : GetParam().steps) {
    recordSite(tenOClock + step.offset, step.flags, step.observing);
    const Totals now = totals("2025-06-02");
    EXPECT_EQ(now.grayLeft, step.left) << GetParam().what << " at " << step.offset;
    EXPECT_EQ(now.grayStayed, step.stayed) << GetParam().what << " at " << step.offset;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Replays, GrayMomentTest,
    ::testing::Values(
        MomentCase{"left: the visit ends before the window does, counted once it passed",
                   {{0, grayByRule},
                    {60, away},
                    {90, away},
                    {119.5, away},
                    {120, away, true, 1, 0},
                    {300, inView, true, 1, 0}}},
        MomentCase{
            "left: out of view exactly when the window ends",
            {{0, grayByRule}, {60, grayByRule}, {120, away}, {149, away}, {150, away, true, 1, 0}}},
        MomentCase{"stayed: still in view when the window ends",
                   {{0, grayByRule},
                    {60, grayByRule},
                    {119, inView},
                    {120, inView, true, 0, 1},
                    {240, inView, true, 0, 1}}},
        MomentCase{"stayed: out of view a second after the window",
                   {{0, grayByRule}, {60, grayByRule}, {121, away, true, 0, 1}}},
        MomentCase{"stayed: back within the grace",
                   {{0, grayByRule}, {100, away}, {125, grayByRule, true, 0, 1}}},
        MomentCase{"a pause within the window drops a moment already decided as left",
                   {{0, grayByRule},
                    {10, away},
                    {40, away},
                    {100, away, false},
                    {130, away},
                    {400, grayByRule},
                    {500, grayByRule}}},
        MomentCase{"a pause at the window's end still drops it",
                   {{0, grayByRule}, {120, grayByRule, false}, {125, grayByRule}}},
        MomentCase{"a pause after the window does not",
                   {{0, grayByRule}, {60, away}, {90, away}, {121, away, false, 1, 0}}},
        MomentCase{"a second gray stretch in the same visit has no moment of its own",
                   {{0, grayByRule},
                    {30, inView},
                    {60, grayByRule},
                    {120, inView, true, 0, 1},
                    {179, away, true, 0, 1},
                    {400, away, true, 0, 1}}},
        MomentCase{"a new visit has its own moment",
                   {{0, grayByRule},
                    {10, away},
                    {40, away},
                    {50, grayByRule},
                    {120, grayByRule, true, 1, 0},
                    {170, grayByRule, true, 1, 1}}},
        MomentCase{"gray by request is no moment",
                   {{0, grayOnRequest}, {10, away}, {40, away}, {200, away}}},
        MomentCase{"gray by rule while paused is no moment",
                   {{0, grayByRule, false}, {5, grayOnRequest}, {200, inView}}}));

TEST_F(UsageRecorderTest, AMomentIsCountedOnTheDayItBegan) {
  const Date lateEvening = local(calendar, 2025, 6, 2, 23, 59);
  recordSite(lateEvening, grayByRule);
  recordSite(lateEvening + 30, away);
  recordSite(lateEvening + 90, away);  // 00:00:30: the visit has ended, left
  EXPECT_EQ(totals("2025-06-02").grayLeft, 0);
  recordSite(lateEvening + 150, away);  // 00:01:30
  EXPECT_EQ(totals("2025-06-02").grayLeft, 1);
  EXPECT_EQ(totals("2025-06-03").grayLeft, 0);
}

TEST_F(UsageRecorderTest, ASiteLeftOffTheSightingsKeepsItsVisitAndMomentUntilTheyAreDone) {
  record(tenOClock, {sighting("news.example", grayByRule), sighting("mail.example", inView)});
  record(tenOClock + 5, {sighting("mail.example", inView)});  // its rule was removed
  EXPECT_EQ(totals("2025-06-02").seconds, 5);
  record(tenOClock + 10, {sighting("mail.example", inView), sighting("news.example", inView)});
  EXPECT_EQ(totals("2025-06-02").visits, 1);  // back within the grace
  record(tenOClock + 20, {sighting("mail.example", inView)});
  record(tenOClock + 50, {sighting("mail.example", inView)});  // ended, decided as left
  record(tenOClock + 119, {sighting("mail.example", inView)});
  EXPECT_EQ(totals("2025-06-02").grayLeft, 0);
  record(tenOClock + 120, {sighting("mail.example", inView)});
  EXPECT_EQ(totals("2025-06-02").grayLeft, 1);
  record(tenOClock + 125, {sighting("news.example", inView)});
  EXPECT_EQ(totals("2025-06-02"), (Totals{15, 5, 2, 1, 0}));
  EXPECT_EQ(totals("2025-06-02", "mail.example").visits, 1);
}

TEST_F(UsageRecorderTest, QuittingLosesUndecidedMomentsAndTheNextRunStartsAFreshVisit) {
  recordSite(tenOClock, grayByRule);
  recordSite(tenOClock + 5, grayByRule);
  recorder.appStopping(tenOClock + 10, StopReason::userQuit, calendar);
  recorder.appStarted(tenOClock + 20, std::nullopt, calendar);
  recordSite(tenOClock + 20, inView);
  recordSite(tenOClock + 30, inView);
  recordSite(tenOClock + 300, inView);
  EXPECT_EQ(totals("2025-06-02"), (Totals{15, 5, 2, 0, 0}));
}

TEST_F(UsageRecorderTest, AStartAddsTheTimeSinceTheLastRunAsUnobserved) {
  struct Case {
    const char* what;
    UsageHistory::Run lastRun;
    std::optional<Date> bootTime;
    Date now;
    std::vector<std::pair<std::string, double>> unobserved;
  };
  const Date evening = local(calendar, 2025, 6, 2, 18);
  const Date marchEvening = local(calendar, 2025, 3, 29, 18);
  const auto stopped = [](Date at, StopReason reason) {
    return UsageHistory::Run{at, UsageHistory::Stop{at, reason}};
  };
  const UsageHistory::Run crashed{evening, std::nullopt};
  const Case cases[] = {
      {"a quit",
       stopped(evening, StopReason::userQuit),
       std::nullopt,
       evening + 15 * hour,
       {{"2025-06-02", 6 * hour}, {"2025-06-03", 9 * hour}}},
      {"a quit before a 23-hour day",
       stopped(marchEvening, StopReason::userQuit),
       std::nullopt,
       marchEvening + (6 + 23 + 9) * hour,
       {{"2025-03-29", 6 * hour}, {"2025-03-30", 23 * hour}, {"2025-03-31", 9 * hour}}},
      {"a crash, booted since",
       crashed,
       evening + 2 * hour,
       evening + 2 * hour + 120,
       {{"2025-06-02", 2 * hour}}},
      {"a crash, booted before",
       crashed,
       evening - 1,
       evening + 2 * hour + 120,
       {{"2025-06-02", 2 * hour + 120}}},
      {"a crash, boot time unknown",
       crashed,
       std::nullopt,
       evening + 2 * hour + 120,
       {{"2025-06-02", 2 * hour + 120}}},
      {"a shutdown", stopped(evening, StopReason::shutdown), evening + 60, evening + hour, {}},
      {"a quit after the start (a clock set back)",
       stopped(evening, StopReason::userQuit),
       std::nullopt,
       evening - hour,
       {}},
  };
  for (const auto& c : cases) {
    UsageHistory history;
    history.began = Date(0);
    history.lastRun = c.lastRun;
    UsageRecorder fresh(history);
    fresh.appStarted(c.now, c.bootTime, calendar);
    std::vector<std::pair<std::string, double>> unobserved;
    for (const auto& [day, entry] : fresh.history().days) {
      unobserved.emplace_back(day, entry.unobservedSeconds);
    }
    std::sort(unobserved.begin(), unobserved.end());
    EXPECT_EQ(unobserved, c.unobserved) << c.what;
    EXPECT_EQ(fresh.history().lastRun, (UsageHistory::Run{c.now, std::nullopt})) << c.what;
    EXPECT_EQ(fresh.history().began, Date(0)) << c.what;
  }
}

TEST_F(UsageRecorderTest, ALongAbsenceLeavesOnlyTheDaysRetentionKeeps) {
  UsageHistory history;
  history.lastRun = UsageHistory::Run{Date(-6e10), std::nullopt};  // about the year 100
  history.days["2024-01-01"].sites["news.example"].visits = 1;
  UsageRecorder fresh(history);
  const Date now = local(calendar, 2025, 2, 10, 12);
  fresh.appStarted(now, std::nullopt, calendar);
  const auto& days = fresh.history().days;
  EXPECT_EQ(days.size(), 400u);
  EXPECT_EQ(days.at("2024-01-08").unobservedSeconds, 24 * hour);
  EXPECT_EQ(days.at("2025-02-10").unobservedSeconds, 12 * hour);
  EXPECT_FALSE(days.contains("2024-01-07"));
  EXPECT_FALSE(days.contains("2024-01-01"));
}

TEST_F(UsageRecorderTest, RunsAreRecordedAndClearingKeepsOnlyHowTheLastOneEnded) {
  const Date start = tenOClock - 3600;
  EXPECT_EQ(recorder.history().began, start);
  recordSite(tenOClock, inView);
  EXPECT_EQ(recorder.history().lastRun, (UsageHistory::Run{tenOClock, std::nullopt}));

  recorder.appStopping(tenOClock + 60, StopReason::shutdown, calendar);
  const UsageHistory::Run stopped{tenOClock + 60,
                                  UsageHistory::Stop{tenOClock + 60, StopReason::shutdown}};
  EXPECT_EQ(recorder.history().lastRun, stopped);
  recorder.appStarted(tenOClock + 120, std::nullopt, calendar);
  EXPECT_EQ(recorder.history().began, start);  // set by the first start only
  EXPECT_EQ(recorder.history().days.at("2025-06-02").unobservedSeconds, 0);

  recorder.appStopping(tenOClock + 180, StopReason::userQuit, calendar);
  recorder.clearHistory(tenOClock + 200);
  EXPECT_EQ(recorder.history().began, tenOClock + 200);
  EXPECT_TRUE(recorder.history().days.empty());
  EXPECT_EQ(recorder.history().lastRun->stop->reason, StopReason::userQuit);
}

TEST_F(UsageRecorderTest, EveryOperationLeavesUnsavedChangesUntilTheOwnerSaves) {
  UsageRecorder fresh{UsageHistory()};
  EXPECT_FALSE(fresh.hasUnsavedChanges());
  const auto operations = std::vector<std::function<void()>>{
      [&] { fresh.appStarted(tenOClock, std::nullopt, calendar); },
      [&] { fresh.record(std::vector<SiteSighting>{}, tenOClock, true, calendar); },
      [&] { fresh.clearHistory(tenOClock); },
      [&] { fresh.appStopping(tenOClock, StopReason::userQuit, calendar); },
  };
  for (const auto& operation : operations) {
    fresh.setHasUnsavedChanges(false);
    operation();
    EXPECT_TRUE(fresh.hasUnsavedChanges());
  }
}

}  // namespace
}  // namespace palewick
