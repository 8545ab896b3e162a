#include "PalewickCore/UsageSummary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "PalewickCore/LocalDays.h"

namespace palewick {
namespace {

constexpr double minute = 60;
constexpr double infinity = std::numeric_limits<double>::infinity();

// The largest whole-minute count a signed 64-bit number holds, 2^63 − 1, as a duration.
constexpr const char* largestDuration = "153722867280912930h 7m";

TEST(UsageSummaryDurationTest, ShowsWholeMinutesAndHours) {
  struct Case {
    double seconds;
    const char* text;
  };
  const Case cases[] = {
      {0, "<1m"},
      {59.9, "<1m"},
      {60, "1m"},
      {119, "1m"},
      {3599, "59m"},
      {3600, "1h"},
      {3660, "1h 1m"},
      {9000, "2h 30m"},
      {86400 * 3, "72h"},
      {-0.5, "<1m"},
      {-7200, "<1m"},
      // 2^62 minutes: far beyond any real use, still counted exactly.
      {4611686018427387904.0 * 60, "76861433640456465h 4m"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UsageSummary::duration(c.seconds), c.text) << c.seconds;
  }
}

TEST(UsageSummaryDurationTest,
     MinuteCountsBeyondSixtyFourBitsPinAtTheLargestAndNotANumberIsNoTime) {
  struct Case {
    double seconds;
    const char* text;
  };
  const Case cases[] = {
      {9223372036854775808.0 * 60, largestDuration},
      {1e300, largestDuration},
      {std::numeric_limits<double>::max(), largestDuration},
      {infinity, largestDuration},
      {-1e300, "<1m"},
      {-infinity, "<1m"},
      {std::nan(""), "<1m"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UsageSummary::duration(c.seconds), c.text) << c.seconds;
  }
}

TEST(UsageSummaryRowTest, ChangeComparesWholeMinutesOfTheDailyAverages) {
  struct Case {
    std::optional<double> average;
    std::optional<double> previousAverage;
    std::optional<std::string> change;
  };
  const Case cases[] = {
      {25 * minute, 10 * minute, "up 15m a day"},
      {10 * minute, 80 * minute, "down 1h 10m a day"},
      {10.9 * minute, 10.1 * minute, "same"},
      {0, 0, "same"},
      {59, 0, "same"},
      {120 * minute, 0, "up 2h a day"},
      {std::nullopt, std::nullopt, std::nullopt},
      {10 * minute, std::nullopt, std::nullopt},
      {std::nullopt, 10 * minute, std::nullopt},
      // Out-of-range averages still give an exact, bounded difference.
      {infinity, 0, "up 153722867280912930h 7m a day"},
      {infinity, -infinity, "up 307445734561825860h 15m a day"},
      {-infinity, infinity, "down 307445734561825860h 15m a day"},
      {std::nan(""), 10 * minute, "down 10m a day"},
  };
  for (const auto& c : cases) {
    UsageSummary::SiteRow row{"example.com", 0, 0, c.average, c.previousAverage};
    EXPECT_EQ(row.change(), c.change)
        << row.dailyAverage.value_or(-1) << " " << row.previousDailyAverage.value_or(-1);
  }
}

// A summary over a current week with the given figures and, where asked, a comparison of
// complete days.
struct Figures {
  std::int64_t daysOfHistory = 7;
  UsageSummary::Period current;
  std::optional<UsageSummary::Comparison> compared;
};

UsageSummary summaryWith(const Figures& figures) {
  UsageSummary summary;
  summary.daysOfHistory = figures.daysOfHistory;
  summary.current = figures.current;
  summary.compared = figures.compared;
  return summary;
}

UsageSummary::Comparison averages(double current, double previous, std::int64_t days = 5) {
  UsageSummary::Comparison comparison;
  comparison.current.seconds = current * static_cast<double>(days);
  comparison.currentDays = days;
  comparison.previous.seconds = previous * static_cast<double>(days);
  comparison.previousDays = days;
  return comparison;
}

TEST(UsageSummaryTextTest, TimeLineWithoutComparisonCountsTheDaysOfHistory) {
  struct Case {
    std::int64_t days;
    double seconds;
    const char* line;
  };
  const Case cases[] = {
      {1, 20 * minute, "Last 1 day: 20m on your sites."},
      {3, 65 * minute, "Last 3 days: 1h 5m on your sites."},
      {6, 0, "Last 6 days: <1m on your sites."},
      {7, 120 * minute, "2h on your sites in the last 7 days."},
  };
  for (const auto& c : cases) {
    const auto summary = summaryWith({c.days, {c.seconds, 0, 0, 0}, std::nullopt});
    EXPECT_EQ(summary.timeLine(), c.line);
  }
}

TEST(UsageSummaryTextTest, TimeLineWithComparisonGivesTheAverageAndItsChange) {
  struct Case {
    double average;
    double previousAverage;
    const char* ending;
  };
  const Case cases[] = {
      {30, 10 * minute, "under 1m a day, 10m less than the 7 days before."},
      {17.9 * minute, 17.1 * minute, "about 17m a day, the same as the 7 days before."},
      {80 * minute, 10 * minute, "about 1h 20m a day, 1h 10m more than the 7 days before."},
      {59.5, 0, "under 1m a day, the same as the 7 days before."},
      {60, 0, "about 1m a day, 1m more than the 7 days before."},
      {infinity, 0,
       "about 153722867280912930h 7m a day, 153722867280912930h 7m more than the 7 "
       "days before."},
      {std::nan(""), 0, "under 1m a day, the same as the 7 days before."},
  };
  for (const auto& c : cases) {
    const auto summary =
        summaryWith({7, {3 * 3600, 0, 0, 0}, averages(c.average, c.previousAverage)});
    EXPECT_EQ(summary.timeLine(), std::string("3h on your sites, ") + c.ending) << c.average;
  }
}

TEST(UsageSummaryTextTest, TimeLineDividesByTheCompleteDaysOfEachWeek) {
  UsageSummary::Comparison comparison;
  comparison.current.seconds = 60 * minute;  // 10m a day over 6 days
  comparison.currentDays = 6;
  comparison.previous.seconds = 100 * minute;  // 20m a day over 5 days
  comparison.previousDays = 5;
  const auto summary = summaryWith({7, {90 * minute, 0, 0, 0}, comparison});
  EXPECT_EQ(summary.timeLine(),
            "1h 30m on your sites, about 10m a day, 10m less than the 7 days before.");
}

TEST(UsageSummaryTextTest, VisitsLineRoundsDailyAveragesHalvesAwayFromZero) {
  struct Case {
    std::int64_t weekVisits;
    std::int64_t currentVisits;
    std::int64_t currentDays;
    std::int64_t previousVisits;
    std::int64_t previousDays;
    const char* line;
  };
  const Case cases[] = {
      {12, 12, 5, 10, 5, "12 visits, about 2 a day, the same as the 7 days before."},
      {2, 2, 5, 0, 5, "2 visits, under 1 a day, the same as the 7 days before."},
      {1, 1, 5, 10, 5, "1 visit, under 1 a day, 2 fewer than the 7 days before."},
      {15, 15, 6, 5, 5, "15 visits, about 3 a day, 2 more than the 7 days before."},    // 2.5 -> 3
      {3, 3, 5, 0, 5, "3 visits, about 1 a day, 1 more than the 7 days before."},       // 0.6 -> 1
      {14, 14, 7, 50, 7, "14 visits, about 2 a day, 5 fewer than the 7 days before."},  // 7.14
  };
  for (const auto& c : cases) {
    UsageSummary::Comparison comparison;
    comparison.current.visits = c.currentVisits;
    comparison.currentDays = c.currentDays;
    comparison.previous.visits = c.previousVisits;
    comparison.previousDays = c.previousDays;
    const auto summary = summaryWith({7, {0, c.weekVisits, 0, 0}, comparison});
    EXPECT_EQ(summary.visitsLine(), c.line);
  }
}

TEST(UsageSummaryTextTest, VisitsLineWithoutComparisonIsTheCountAlone) {
  EXPECT_EQ(summaryWith({3, {0, 0, 0, 0}, std::nullopt}).visitsLine(), "0 visits.");
  EXPECT_EQ(summaryWith({3, {0, 1, 0, 0}, std::nullopt}).visitsLine(), "1 visit.");
  EXPECT_EQ(summaryWith({3, {0, 42, 0, 0}, std::nullopt}).visitsLine(), "42 visits.");
}

TEST(UsageSummaryTextTest, VisitsLineStaysExactForTheLargestCounts) {
  constexpr auto most = std::numeric_limits<std::int64_t>::max();
  constexpr auto least = std::numeric_limits<std::int64_t>::min();
  UsageSummary::Comparison comparison;
  comparison.current.visits = most;
  comparison.currentDays = 1;
  comparison.previous.visits = least;
  comparison.previousDays = 1;
  const auto summary = summaryWith({7, {0, most, 0, 0}, comparison});
  EXPECT_EQ(summary.visitsLine(),
            "9223372036854775807 visits, about 9223372036854775807 a day, "
            "18446744073709551615 more than the 7 days before.");
}

TEST(UsageSummaryTextTest, GrayLineNeedsFiveDecidedMomentsInEachWeek) {
  struct Case {
    std::int64_t left;
    std::int64_t counted;
    std::optional<UsageSummary::Period> previousComplete;
    const char* line;
  };
  const Case cases[] = {
      {4, 4, std::nullopt, "Not enough gray visits yet."},
      {4, 4, UsageSummary::Period{0, 0, 9, 10}, "Not enough gray visits yet."},
      {4, 6, std::nullopt, "After a site turned gray, you left within 2 minutes in 4 of 6 visits."},
      {4, 6, UsageSummary::Period{0, 0, 9, 10},
       "After a site turned gray, you left within 2 minutes in 4 of 6 visits (9 of 10 the week "
       "before)."},
      {0, 5, UsageSummary::Period{0, 0, 3, 4},
       "After a site turned gray, you left within 2 minutes in 0 of 5 visits."},
      {5, 5, UsageSummary::Period{0, 0, 0, 5},
       "After a site turned gray, you left within 2 minutes in 5 of 5 visits (0 of 5 the week "
       "before)."},
  };
  for (const auto& c : cases) {
    std::optional<UsageSummary::Comparison> comparison;
    if (c.previousComplete) comparison = UsageSummary::Comparison{{}, 5, *c.previousComplete, 5};
    const auto summary = summaryWith({7, {0, 0, c.left, c.counted}, comparison});
    EXPECT_EQ(summary.grayLine(), c.line);
  }
}

TEST(UsageSummaryTextTest, LinesOfAFreshSummaryAreTodayAndTheComparisonStart) {
  const Calendar calendar = Calendar::make("America/New_York", "en_US");
  UsageSummary summary;
  summary.comparisonStarts = *calendar.date(2027, 1, 5);
  EXPECT_EQ(summary.describe(calendar),
            (std::vector<std::string>{"Today so far: <1m, 0 visits",
                                      "Comparisons start on Jan 5, 2027"}));
  EXPECT_EQ(summary.menuLine(), "Today so far: <1m…");
}

TEST(UsageSummaryTextTest, LinesWithHistoryAddTimeVisitsAndGrayInThatOrder) {
  const Calendar calendar = Calendar::make("UTC", "en_US");
  UsageSummary summary;
  summary.todaySeconds = 90;
  summary.todayVisits = 1;
  summary.daysOfHistory = 2;
  summary.current = {20 * minute, 3, 0, 0};
  summary.comparisonStarts = *calendar.date(2027, 3, 1);
  EXPECT_EQ(summary.describe(calendar),
            (std::vector<std::string>{
                "Today so far: 1m, 1 visit", "Last 2 days: 20m on your sites.", "3 visits.",
                "Not enough gray visits yet.", "Comparisons start on Mar 1, 2027"}));

  summary.comparisonStarts.reset();
  summary.compared = averages(10 * minute, 10 * minute);
  EXPECT_EQ(summary.describe(calendar).size(), 4u);
}

TEST(UsageSummaryTextTest, MenuLineShowsTheWeekOnceThereIsHistory) {
  struct Case {
    std::int64_t daysOfHistory;
    const char* line;
  };
  const Case cases[] = {
      {0, "Today so far: 5m…"},
      {1, "Last 7 days: 2h 30m on your sites…"},
      {7, "Last 7 days: 2h 30m on your sites…"},
  };
  for (const auto& c : cases) {
    UsageSummary summary;
    summary.todaySeconds = 5 * minute;
    summary.current.seconds = 150 * minute;
    summary.daysOfHistory = c.daysOfHistory;
    EXPECT_EQ(summary.menuLine(), c.line);
  }
}

TEST(UsageSummaryTextTest, DateTextFollowsTheCalendarsLocaleZoneAndSystem) {
  const Calendar utc = Calendar::make("UTC", "en_US");
  const Date lateOnJanuaryFifth = *utc.date(23, 30, *utc.date(2027, 1, 5));
  struct Case {
    const char* zone;
    const char* locale;
    const char* kind;
    const char* text;
  };
  const Case cases[] = {
      {"UTC", "en_US", "gregorian", "Jan 5, 2027"},
      {"America/Los_Angeles", "en_US", "gregorian", "Jan 5, 2027"},
      {"Asia/Tokyo", "en_US", "gregorian", "Jan 6, 2027"},
      {"Europe/Berlin", "de_DE", "gregorian", "06.01.2027"},
      {"UTC", "en_GB", "gregorian", "5 Jan 2027"},
      {"UTC", "en_US", "buddhist", "Jan 5, 2570 BE"},
  };
  for (const auto& c : cases) {
    const Calendar calendar = Calendar::make(c.zone, c.locale, c.kind);
    EXPECT_EQ(UsageSummary::dateText(lateOnJanuaryFifth, calendar), c.text) << c.zone << c.locale;
  }
}

Date local(const Calendar& calendar, long year, long month, long day, int hour = 0,
           int minutes = 0) {
  return *calendar.date(hour, minutes, *calendar.date(year, month, day));
}

// A history replayed at a chosen moment: days are named by how many days before now they lie.
class UsageSummaryMakeTest : public ::testing::Test {
 protected:
  Calendar calendar = Calendar::make("America/New_York", "en_US");
  Date now = local(calendar, 2025, 6, 20, 15, 30);
  UsageHistory history;

  Date dayStart(std::int64_t daysAgo) const { return LocalDays(calendar).start(-daysAgo, now); }
  std::string key(std::int64_t daysAgo) const { return LocalDays(calendar).key(dayStart(daysAgo)); }

  void use(std::int64_t daysAgo, const std::string& host, double seconds, std::int64_t visits = 0,
           std::int64_t left = 0, std::int64_t stayed = 0) {
    auto& totals = history.days[key(daysAgo)].sites[host];
    totals.seconds += seconds;
    totals.visits += visits;
    totals.grayLeft += left;
    totals.grayStayed += stayed;
  }
  void unobserve(std::int64_t daysAgo, double seconds) {
    history.days[key(daysAgo)].unobservedSeconds = seconds;
  }
  // Every day of the fortnight complete.
  void beganLongAgo() { history.began = dayStart(30); }

  UsageSummary summary(const std::vector<std::string>& hosts) const {
    return UsageSummary::make(history, hosts, now, calendar);
  }
};

TEST_F(UsageSummaryMakeTest, WithoutKeysEveryFigureIsZeroButTheComparisonFollowsTheHistory) {
  beganLongAgo();
  for (int day = 0; day <= 14; ++day) use(day, "example.com", 600, 2, 1, 1);
  const auto result = summary({});
  EXPECT_EQ(result.todaySeconds, 0);
  EXPECT_EQ(result.todayVisits, 0);
  EXPECT_EQ(result.current, UsageSummary::Period{});
  EXPECT_EQ(result.previous, UsageSummary::Period{});
  EXPECT_TRUE(result.sites.empty());
  EXPECT_EQ(result.daysOfHistory, 7);
  ASSERT_TRUE(result.comparisonAvailable());
  EXPECT_EQ(result.compared, (UsageSummary::Comparison{{}, 7, {}, 7}));
  EXPECT_FALSE(result.comparisonStarts);
}

TEST_F(UsageSummaryMakeTest, AHistoryBegunTodayWaitsThirteenDaysForItsFirstComparison) {
  history.began = local(calendar, 2025, 6, 20, 8, 15);
  use(0, "example.com", 90, 1);
  const auto result = summary({"example.com"});
  EXPECT_EQ(result.daysOfHistory, 0);
  EXPECT_FALSE(result.compared);
  EXPECT_EQ(result.comparisonStarts, local(calendar, 2025, 7, 3));
  EXPECT_EQ(result.lines, (std::vector<std::string>{"Today so far: 1m, 1 visit",
                                                    "Comparisons start on Jul 3, 2025"}));
  EXPECT_EQ(result.menuLine(), "Today so far: 1m…");
}

TEST_F(UsageSummaryMakeTest, AFreshHistoryWordsTodayAndTheComparisonStart) {
  const auto result = summary({"example.com"});
  EXPECT_EQ(result.daysOfHistory, 0);
  EXPECT_EQ(result.comparisonStarts, local(calendar, 2025, 7, 3));
  EXPECT_EQ(result.lines, (std::vector<std::string>{"Today so far: <1m, 0 visits",
                                                    "Comparisons start on Jul 3, 2025"}));
}

TEST_F(UsageSummaryMakeTest, DaysOfHistoryCountOnlyDaysThatBeganAfterTheHistory) {
  struct Case {
    const char* what;
    std::optional<Date> began;
    std::int64_t days;
  };
  const Case cases[] = {
      {"no beginning", std::nullopt, 0},
      {"10:00 three days ago", local(calendar, 2025, 6, 17, 10), 2},
      {"midnight three days ago", local(calendar, 2025, 6, 17), 2},
      {"a second before midnight three days ago", local(calendar, 2025, 6, 17) - 1, 3},
      {"ten days ago", local(calendar, 2025, 6, 10), 7},
      {"in the future", local(calendar, 2025, 6, 25), 0},
  };
  for (const auto& c : cases) {
    history.began = c.began;
    EXPECT_EQ(summary({"example.com"}).daysOfHistory, c.days) << c.what;
  }
}

TEST_F(UsageSummaryMakeTest, AveragesDivideByTheCompleteDaysWhileTheWeeksSumEveryDay) {
  beganLongAgo();
  for (int day = 0; day <= 14; ++day) use(day, "example.com", 600, 3, 1, 2);
  // Five complete days in each week; the incomplete ones still hold use.
  unobserve(6, 3600.5);
  unobserve(7, 86400);
  unobserve(5, 3600);
  unobserve(8, 7200);
  unobserve(14, 5000);
  unobserve(10, 3600);
  const auto result = summary({"example.com"});

  EXPECT_EQ(result.todaySeconds, 600);
  EXPECT_EQ(result.todayVisits, 3);
  EXPECT_EQ(result.current, (UsageSummary::Period{7 * 600, 7 * 3, 7, 7 * 3}));
  EXPECT_EQ(result.previous, (UsageSummary::Period{7 * 600, 7 * 3, 7, 7 * 3}));
  ASSERT_TRUE(result.compared);
  EXPECT_EQ(*result.compared, (UsageSummary::Comparison{
                                  {5 * 600, 5 * 3, 5, 5 * 3}, 5, {5 * 600, 5 * 3, 5, 5 * 3}, 5}));
  EXPECT_FALSE(result.comparisonStarts);
  ASSERT_EQ(result.sites.size(), 1u);
  EXPECT_EQ(result.sites[0], (UsageSummary::SiteRow{"example.com", 7 * 600, 7 * 3, 600, 600}));
  EXPECT_EQ(result.sites[0].change(), "same");
  EXPECT_EQ(result.lines,
            (std::vector<std::string>{
                "Today so far: 10m, 3 visits",
                "1h 10m on your sites, about 10m a day, the same as the 7 days before.",
                "21 visits, about 3 a day, the same as the 7 days before.",
                "After a site turned gray, you left within 2 minutes in 7 of 21 visits (5 of 15 "
                "the week before).",
            }));
}

TEST_F(UsageSummaryMakeTest, FourCompleteDaysInAWeekGiveNoComparisonUntilTomorrow) {
  beganLongAgo();
  for (int day = 5; day <= 7; ++day) unobserve(day, 7200);
  use(3, "example.com", 1200, 2);
  const auto result = summary({"example.com"});
  EXPECT_FALSE(result.compared);
  EXPECT_EQ(result.comparisonStarts, local(calendar, 2025, 6, 21));
  EXPECT_EQ(
      result.sites,
      (std::vector<UsageSummary::SiteRow>{{"example.com", 1200, 2, std::nullopt, std::nullopt}}));
  EXPECT_EQ(result.lines,
            (std::vector<std::string>{
                "Today so far: <1m, 0 visits", "20m on your sites in the last 7 days.", "2 visits.",
                "Not enough gray visits yet.", "Comparisons start on Jun 21, 2025"}));
  EXPECT_EQ(result.menuLine(), "Last 7 days: 20m on your sites…");
}

TEST_F(UsageSummaryMakeTest, AnHourUnobservedStillLeavesADayComplete) {
  struct Case {
    double unobserved;
    bool compared;
  };
  const Case cases[] = {{3600, true}, {3600.5, false}};
  for (const auto& c : cases) {
    beganLongAgo();
    unobserve(6, 86400);
    unobserve(7, 86400);
    unobserve(5, c.unobserved);
    EXPECT_EQ(summary({"example.com"}).comparisonAvailable(), c.compared) << c.unobserved;
  }
}

TEST_F(UsageSummaryMakeTest, RowsListTheWeeksListedKeysByTimeThenByKey) {
  beganLongAgo();
  use(1, "b.com", 600, 1);
  use(2, "app:com.example.Mail", 300, 1);
  use(5, "app:com.example.Mail", 300, 2);
  use(7, "a.com", 1200, 4);
  use(0, "today.com", 900, 1);
  use(9, "before.com", 500, 1);
  use(3, "unlisted.com", 9000, 9);
  use(0, "unlisted.com", 9000, 9);
  const std::vector<std::string> hosts = {"b.com",      "today.com", "a.com",
                                          "before.com", "b.com",     "app:com.example.Mail"};

  const auto withComparison = summary(hosts);
  ASSERT_TRUE(withComparison.compared);
  EXPECT_EQ(withComparison.sites, (std::vector<UsageSummary::SiteRow>{
                                      {"a.com", 1200, 4, 1200 / 7.0, 0},
                                      {"app:com.example.Mail", 600, 3, 600 / 7.0, 0},
                                      {"b.com", 600, 1, 600 / 7.0, 0},
                                      {"before.com", 0, 0, 0, 500 / 7.0},
                                  }));
  EXPECT_EQ(withComparison.todaySeconds, 900);
  EXPECT_EQ(withComparison.todayVisits, 1);
  EXPECT_EQ(withComparison.current.seconds, 2400);
  EXPECT_EQ(withComparison.current.visits, 8);
  EXPECT_EQ(withComparison.previous.seconds, 500);

  // Without a comparison a key used only in the week before has no row.
  history.began = dayStart(3);
  const auto withoutComparison = summary(hosts);
  ASSERT_FALSE(withoutComparison.compared);
  EXPECT_EQ(withoutComparison.sites,
            (std::vector<UsageSummary::SiteRow>{
                {"a.com", 1200, 4, std::nullopt, std::nullopt},
                {"app:com.example.Mail", 600, 3, std::nullopt, std::nullopt},
                {"b.com", 600, 1, std::nullopt, std::nullopt},
            }));
}

TEST_F(UsageSummaryMakeTest, WeekBeforeGrayFiguresCoverOnlyItsCompleteDays) {
  beganLongAgo();
  use(2, "example.com", 60, 1, 2, 4);  // six this week
  use(9, "example.com", 60, 1, 1, 3);
  use(10, "example.com", 60, 1, 2, 1);
  use(11, "example.com", 60, 1, 5, 5);  // on an incomplete day
  unobserve(11, 7200);
  const auto result = summary({"example.com"});
  ASSERT_TRUE(result.compared);
  EXPECT_EQ(result.previous.grayCounted, 17);
  EXPECT_EQ(result.compared->previous.grayLeft, 3);
  EXPECT_EQ(result.compared->previous.grayCounted, 7);
  EXPECT_EQ(result.grayLine(),
            "After a site turned gray, you left within 2 minutes in 2 of 6 visits (3 of 7 the week "
            "before).");
}

TEST_F(UsageSummaryMakeTest, CountsFromACorruptHistoryPinInsteadOfWrapping) {
  beganLongAgo();
  constexpr auto most = std::numeric_limits<std::int64_t>::max();
  use(1, "a.com", 60, most, most, most);
  use(2, "a.com", 60, most, 1, 0);
  use(3, "b.com", 1e308, 1);
  use(4, "b.com", 1e308, 1);
  const auto result = summary({"a.com", "b.com"});
  EXPECT_EQ(result.current.visits, most);
  EXPECT_EQ(result.current.grayLeft, most);
  EXPECT_EQ(result.current.grayCounted, most);
  EXPECT_EQ(result.current.seconds, infinity);
  ASSERT_EQ(result.sites.size(), 2u);
  EXPECT_EQ(result.sites[0].host, "b.com");
  EXPECT_EQ(result.menuLine(), std::string("Last 7 days: ") + largestDuration + " on your sites…");
}

TEST_F(UsageSummaryMakeTest, RowsWhoseSecondsAreNotANumberSortLast) {
  beganLongAgo();
  use(1, "a.com", infinity);
  use(2, "a.com", -infinity);  // a sum that is not a number
  use(9, "a.com", 60);
  use(1, "b.com", 60);
  use(1, "c.com", 120);
  const auto result = summary({"a.com", "b.com", "c.com"});
  ASSERT_EQ(result.sites.size(), 3u);
  EXPECT_EQ(result.sites[0].host, "c.com");
  EXPECT_EQ(result.sites[1].host, "b.com");
  EXPECT_EQ(result.sites[2].host, "a.com");
  EXPECT_TRUE(std::isnan(result.sites[2].seconds));
}

TEST(UsageSummaryDaysUntilComparisonTest, CountsFutureDaysAsComplete) {
  struct Case {
    const char* what;
    const char* complete;  // days 0 to 14, '1' complete
    std::int64_t days;
  };
  const Case cases[] = {
      {"nothing complete", "000000000000000", 13},
      {"only today, from its midnight", "100000000000000", 12},
      {"everything complete", "111111111111111", 1},
      {"days 5 to 7 missing", "111110001111111", 1},
      {"days 1 to 3 missing", "100011111111111", 5},
      {"days 9 to 14 missing", "111111111000000", 4},
      {"the current week missing", "100000001111111", 12},
  };
  for (const auto& c : cases) {
    UsageSummary::DayFlags flags{};
    for (std::size_t i = 0; i < flags.size(); ++i) flags[i] = c.complete[i] == '1';
    EXPECT_EQ(UsageSummary::daysUntilComparison(flags), c.days) << c.what;
  }
}

// Day boundaries come from the calendar, not from steps of 24 hours: replayed just after
// midnight (or just before it) in a week with a clock change, each day must still get its own
// key.
TEST(UsageSummaryClockChangeTest, WeeksFollowLocalDaysAcrossAClockChange) {
  struct Case {
    const char* zone;
    Date now;
    const char* lastOfWeek;     // day 7
    const char* firstOfBefore;  // day 8
    const char* today;
  };
  const Calendar berlin = Calendar::make("Europe/Berlin", "en_GB");
  const Calendar newYork = Calendar::make("America/New_York", "en_US");
  const Case cases[] = {
      // Clocks forward on 2025-03-30.
      {"Europe/Berlin", local(berlin, 2025, 4, 5, 0, 30), "2025-03-29", "2025-03-28", "2025-04-05"},
      // Clocks back on 2025-11-02.
      {"America/New_York", local(newYork, 2025, 11, 8, 23, 30), "2025-11-01", "2025-10-31",
       "2025-11-08"},
  };
  for (const auto& c : cases) {
    const Calendar calendar = Calendar::make(c.zone, "en_US");
    UsageHistory history;
    history.began = c.now - 30 * 86400;
    history.days[c.lastOfWeek].sites["example.com"].seconds = 60;
    history.days[c.firstOfBefore].sites["example.com"].seconds = 120;
    history.days[c.today].sites["example.com"].seconds = 180;
    const auto result = UsageSummary::make(history, {"example.com"}, c.now, calendar);
    EXPECT_EQ(result.current.seconds, 60) << c.zone;
    EXPECT_EQ(result.previous.seconds, 120) << c.zone;
    EXPECT_EQ(result.todaySeconds, 180) << c.zone;
  }
}

TEST(UsageSummaryClockChangeTest, DayStartsAcrossAClockChangeAreLocalMidnights) {
  const Calendar berlin = Calendar::make("Europe/Berlin", "en_GB");
  const Date now = local(berlin, 2025, 4, 2, 9);
  UsageHistory history;
  // Began at the midnight that starts day 6, before the 23-hour day 2025-03-30: days 0 to 6
  // are complete, days 1 to 5 count as days of history.
  history.began = local(berlin, 2025, 3, 27);
  history.days["2025-03-30"].unobservedSeconds = 3600;
  const auto result = UsageSummary::make(history, {"example.com"}, now, berlin);
  EXPECT_EQ(result.daysOfHistory, 5);
  EXPECT_FALSE(result.compared);
  // Six complete days this week, none before: six days from today the week before holds the
  // five days from today on.
  EXPECT_EQ(result.comparisonStarts, local(berlin, 2025, 4, 8));
  EXPECT_EQ(result.lines.back(), "Comparisons start on 8 Apr 2025");
}

}  // namespace
}  // namespace palewick
