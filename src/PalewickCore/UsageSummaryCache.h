#pragma once

// The seven-day summary made again and again as readings go by, redoing only what changed.
// Between two readings only today's figures move, so the days before today (their sums, rows,
// comparison and sentences) are summed once per local day, and again when they change: a
// cleared history, unobserved time recorded at a start, other listed keys, another time zone or
// locale. Today's part is made at every call. Every summary it gives equals what
// UsageSummary::make gives for the same arguments. A value; main thread.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "PalewickCore/UsageHistory.h"
#include "PalewickCore/UsageSummary.h"
#include "Platform/Calendar.h"
#include "Platform/Date.h"

namespace palewick {

class UsageSummaryCache {
 public:
  UsageSummary summary(const UsageHistory& history, const std::vector<std::string>& hosts, Date now,
                       const Calendar& calendar);

  // How often the days before today were summed anew.
  std::uint64_t wholeBuilds() const { return wholeBuilds_; }

 private:
  static constexpr std::size_t pastDays = UsageSummary::dayCount - 1;  // days 1 to 14

  // What the summary of the days before today was made from, and that summary.
  struct Past {
    std::string timeZoneId;
    std::string localeId;
    std::string kind;
    Date todayStart;
    Date tomorrowStart;
    std::string todayKey;
    bool todayComplete = false;  // moves the day comparisons can start from
    std::optional<Date> began;
    std::vector<std::string> hosts;  // as given
    std::vector<std::string> keys;   // sorted, without duplicates
    std::array<std::string, pastDays> dayKeys;
    std::array<std::optional<UsageHistory::Day>, pastDays> days;
    UsageSummary summary;
  };

  static bool sameCalendar(const Past& past, const Calendar& calendar);
  static bool stillHolds(const Past& past, const UsageHistory& history,
                         const std::vector<std::string>& hosts, Date todayStart,
                         bool todayComplete);

  std::optional<Past> past_;
  std::uint64_t wholeBuilds_ = 0;
};

}  // namespace palewick
