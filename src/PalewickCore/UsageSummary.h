#pragma once

// The seven-day usage summary: today so far, the last seven whole local days against the seven
// before them, one row per listed key with use, and the sentences the statistics page and the
// status menu show. A value built in one step from the usage history; the gray controller makes
// a fresh one whenever the user interface asks and hands it over whole. Main thread only.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "PalewickCore/UsageHistory.h"
#include "Platform/Calendar.h"
#include "Platform/Date.h"

namespace palewick {

struct UsageSummary {
  // Sums over a run of days. `grayCounted` counts decided gray moments (left plus stayed),
  // `grayLeft` those after which the user left within two minutes.
  struct Period {
    double seconds = 0;
    std::int64_t visits = 0;
    std::int64_t grayLeft = 0;
    std::int64_t grayCounted = 0;
    bool operator==(const Period&) const = default;
  };

  // One listed key with use. The averages are seconds per complete day and are present only
  // when the summary has a comparison.
  struct SiteRow {
    std::string host;
    double seconds = 0;
    std::int64_t visits = 0;
    std::optional<double> dailyAverage;
    std::optional<double> previousDailyAverage;

    // "same", "up 15m a day", "down 1h 10m a day"; absent without both averages.
    std::optional<std::string> change() const;

    bool operator==(const SiteRow&) const = default;
  };

  // The two weeks restricted to their complete days.
  struct Comparison {
    Period current;
    std::int64_t currentDays = 0;
    Period previous;
    std::int64_t previousDays = 0;
    bool operator==(const Comparison&) const = default;
  };

  // Per-key totals over some days, as `make` collects them.
  using TotalsByKey = std::unordered_map<std::string, UsageHistory::Totals>;

  // Day 0 is today, 1 yesterday, ..., 14 two weeks ago.
  static constexpr int dayCount = 15;
  using DayFlags = std::array<bool, dayCount>;

  // Complete days each week needs before their averages are compared.
  static constexpr std::int64_t comparisonMinimumDays = 5;
  // Decided gray moments needed before the gray line reports a proportion.
  static constexpr std::int64_t grayLineMinimumVisits = 5;

  double todaySeconds = 0;
  std::int64_t todayVisits = 0;
  Period current;   // days 1 to 7, complete or not
  Period previous;  // days 8 to 14, complete or not
  std::int64_t daysOfHistory = 0;
  std::optional<Comparison> compared;
  std::optional<Date> comparisonStarts;  // absent exactly when `compared` is present
  std::vector<SiteRow> sites;
  std::vector<std::string> lines;

  bool operator==(const UsageSummary&) const = default;

  // `hosts` are the keys of the listed rules, web hosts and "app:" keys alike; duplicates are
  // harmless. History entries of other keys are left out of every figure. Reads `history`
  // only; `lines` are worded with `calendar` too.
  static UsageSummary make(const UsageHistory& history, const std::vector<std::string>& hosts,
                           Date now, const Calendar& calendar);

  // Sums of `totals` over `hosts` (sorted, without duplicates), in that order.
  static Period period(const TotalsByKey& totals, const std::vector<std::string>& hosts);

  // The number of days from today after which both weeks would have enough complete days,
  // assuming every day from today on is complete. Between 1 and 13.
  static std::int64_t daysUntilComparison(const DayFlags& complete);

  bool comparisonAvailable() const { return compared.has_value(); }

  // The statistics page's sentences.
  std::vector<std::string> describe(const Calendar& calendar) const;
  // The first of them: "Today so far: " with today's time and visits.
  std::string todayLine() const;
  std::string timeLine() const;
  std::string visitsLine() const;
  std::string grayLine() const;
  // The status menu's entry, ending in "…".
  std::string menuLine() const;

  // "<1m", "59m", "1h", "2h 30m". A minute count beyond what 64 bits hold shows as the largest
  // that fits; a value that is not a number shows as "<1m".
  static std::string duration(double seconds);

  // The medium date text of `date` in the calendar's system, time zone and locale.
  static std::string dateText(Date date, const Calendar& calendar);
};

}  // namespace palewick
