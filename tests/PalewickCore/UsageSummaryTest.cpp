#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "PalewickCore/UsageSummary.h"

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

TEST(UsageSummaryDurationTest, MinuteCountsBeyondSixtyFourBitsPinAtTheLargestAndNotANumberIsNoTime) {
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
      {infinity, 0, "about 153722867280912930h 7m a day, 153722867280912930h 7m more than the 7 "
                    "days before."},
      {std::nan(""), 0, "under 1m a day, the same as the 7 days before."},
  };
  for (const auto& c : cases) {
    const auto summary = summaryWith({7, {3 * 3600, 0, 0, 0}, averages(c.average, c.previousAverage)});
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
      {15, 15, 6, 5, 5, "15 visits, about 3 a day, 2 more than the 7 days before."},  // 2.5 -> 3
      {3, 3, 5, 0, 5, "3 visits, about 1 a day, 1 more than the 7 days before."},    // 0.6 -> 1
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
            (std::vector<std::string>{"Today so far: 1m, 1 visit",
                                      "Last 2 days: 20m on your sites.", "3 visits.",
                                      "Not enough gray visits yet.",
                                      "Comparisons start on Mar 1, 2027"}));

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
      {"UTC", "en_US", "buddhist", "Jan 5, 2570"},
  };
  for (const auto& c : cases) {
    const Calendar calendar = Calendar::make(c.zone, c.locale, c.kind);
    EXPECT_EQ(UsageSummary::dateText(lateOnJanuaryFifth, calendar), c.text) << c.zone << c.locale;
  }
}

}  // namespace
}  // namespace palewick
