#include "PalewickCore/UsageSummary.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "PalewickCore/LocalDays.h"
#include "PalewickCore/Plural.h"
#include "PalewickCore/WholeMinutes.h"

namespace palewick {

namespace {

using Int = std::int64_t;
using UInt = std::uint64_t;
constexpr Int intMax = std::numeric_limits<Int>::max();
constexpr Int intMin = std::numeric_limits<Int>::min();

// Counts come from a file that may hold anything; a sum pins at the edge of the range instead
// of wrapping into a negative number of visits.
Int saturatingAdd(Int a, Int b) {
  Int sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? intMax : intMin;
}

std::string minutesText(UInt minutes) {
  if (minutes == 0) return "<1m";
  if (minutes < 60) return std::to_string(minutes) + "m";
  std::string hours = std::to_string(minutes / 60) + "h";
  if (minutes % 60 == 0) return hours;
  return hours + " " + std::to_string(minutes % 60) + "m";
}

// The difference a − b of two 64-bit counts as a sign and an exact magnitude: the magnitude of
// the widest difference, 2^64 − 1, still fits an unsigned 64-bit number.
struct Difference {
  int sign = 0;
  UInt magnitude = 0;
};

Difference difference(Int a, Int b) {
  if (a == b) return {};
  // Unsigned subtraction wraps modulo 2^64, which is exact for a true difference below 2^64.
  if (a > b) return {1, static_cast<UInt>(a) - static_cast<UInt>(b)};
  return {-1, static_cast<UInt>(b) - static_cast<UInt>(a)};
}

double perDay(double seconds, Int days) {
  return days > 0 ? seconds / static_cast<double>(days) : 0;
}

// count ÷ days rounded to the nearest whole number, halves away from zero, in exact integer
// arithmetic so that large counts are not bent by a detour through floating point.
Int roundedPerDay(Int count, Int days) {
  if (days <= 0) return 0;
  const Int quotient = count / days;
  const Int remainder = count % days;
  if (remainder == 0) return quotient;
  // Halfway or beyond when the remainder is at least what it lacks to a whole `days`; compared
  // this way nothing is doubled, so nothing can overflow.
  const Int magnitude = remainder < 0 ? -remainder : remainder;
  if (magnitude >= days - magnitude) return remainder < 0 ? quotient - 1 : quotient + 1;
  return quotient;
}

void add(UsageHistory::Totals& into, const UsageHistory::Totals& totals) {
  into.seconds += totals.seconds;
  into.graySeconds += totals.graySeconds;
  into.visits = saturatingAdd(into.visits, totals.visits);
  into.grayLeft = saturatingAdd(into.grayLeft, totals.grayLeft);
  into.grayStayed = saturatingAdd(into.grayStayed, totals.grayStayed);
}

// Rows with a seconds figure that is not a number sort as if they had the least time, so that
// the order stays a strict weak order whatever the history holds.
double sortRank(double seconds) {
  return std::isnan(seconds) ? -std::numeric_limits<double>::infinity() : seconds;
}

}  // namespace

UsageSummary UsageSummary::make(const UsageHistory& history, const std::vector<std::string>& hosts,
                                Date now, const Calendar& calendar) {
  const LocalDays local(calendar);

  const std::set<std::string> keySet(hosts.begin(), hosts.end());
  const std::vector<std::string> keys(keySet.begin(), keySet.end());

  std::array<Date, dayCount> dayStart{};
  for (int i = 0; i < dayCount; ++i) dayStart[static_cast<std::size_t>(i)] = local.start(-i, now);

  const auto totals = [&](const std::vector<int>& daysAgo) {
    TotalsByKey result;
    for (const int d : daysAgo) {
      const auto day = history.days.find(local.key(dayStart[static_cast<std::size_t>(d)]));
      if (day == history.days.end()) continue;
      for (const auto& [key, entry] : day->second.sites) {
        if (keySet.contains(key)) add(result[key], entry);
      }
    }
    return result;
  };

  UsageSummary summary;

  const Period today = period(totals({0}), keys);
  summary.todaySeconds = today.seconds;
  summary.todayVisits = today.visits;

  const TotalsByKey weekTotals = totals({1, 2, 3, 4, 5, 6, 7});
  const TotalsByKey previousTotals = totals({8, 9, 10, 11, 12, 13, 14});
  summary.current = period(weekTotals, keys);
  summary.previous = period(previousTotals, keys);

  DayFlags complete{};
  for (int i = 0; i < dayCount; ++i) {
    const auto index = static_cast<std::size_t>(i);
    complete[index] = history.covers(dayStart[index], local);
  }
  std::vector<int> currentDays;
  std::vector<int> previousDays;
  for (int i = 1; i <= 7; ++i) {
    if (complete[static_cast<std::size_t>(i)]) currentDays.push_back(i);
  }
  for (int i = 8; i <= 14; ++i) {
    if (complete[static_cast<std::size_t>(i)]) previousDays.push_back(i);
  }

  TotalsByKey compTotals;
  TotalsByKey compPrevTotals;
  const auto currentCount = static_cast<Int>(currentDays.size());
  const auto previousCount = static_cast<Int>(previousDays.size());
  if (currentCount >= comparisonMinimumDays && previousCount >= comparisonMinimumDays) {
    compTotals = totals(currentDays);
    compPrevTotals = totals(previousDays);
    summary.compared = Comparison{period(compTotals, keys), currentCount,
                                  period(compPrevTotals, keys), previousCount};
  } else {
    summary.comparisonStarts = local.start(daysUntilComparison(complete), now);
  }

  if (history.began) {
    for (int i = 1; i <= 7; ++i) {
      if (*history.began < dayStart[static_cast<std::size_t>(i)]) ++summary.daysOfHistory;
    }
  }

  const auto secondsOf = [](const TotalsByKey& map, const std::string& key) {
    const auto found = map.find(key);
    return found == map.end() ? 0.0 : found->second.seconds;
  };
  for (const auto& key : keys) {
    SiteRow row;
    row.host = key;
    if (const auto found = weekTotals.find(key); found != weekTotals.end()) {
      row.seconds = found->second.seconds;
      row.visits = found->second.visits;
    }
    bool kept = row.seconds > 0;
    if (summary.compared) {
      row.dailyAverage = perDay(secondsOf(compTotals, key), currentCount);
      row.previousDailyAverage = perDay(secondsOf(compPrevTotals, key), previousCount);
      kept = kept || *row.previousDailyAverage > 0;
    }
    if (kept) summary.sites.push_back(std::move(row));
  }
  // The rows arrive in key order, so a stable sort on seconds alone breaks ties by key.
  std::stable_sort(
      summary.sites.begin(), summary.sites.end(),
      [](const SiteRow& a, const SiteRow& b) { return sortRank(a.seconds) > sortRank(b.seconds); });

  summary.lines = summary.describe(calendar);
  return summary;
}

UsageSummary::Period UsageSummary::period(const TotalsByKey& totals,
                                          const std::vector<std::string>& hosts) {
  Period result;
  for (const auto& key : hosts) {
    const auto found = totals.find(key);
    if (found == totals.end()) continue;
    const UsageHistory::Totals& entry = found->second;
    result.seconds += entry.seconds;
    result.visits = saturatingAdd(result.visits, entry.visits);
    result.grayLeft = saturatingAdd(result.grayLeft, entry.grayLeft);
    result.grayCounted =
        saturatingAdd(result.grayCounted, saturatingAdd(entry.grayLeft, entry.grayStayed));
  }
  return result;
}

std::int64_t UsageSummary::daysUntilComparison(const DayFlags& complete) {
  // Days after today count as complete, days before the fortnight never do.
  const auto counts = [&](int day) {
    if (day < 0) return true;
    if (day >= dayCount) return false;
    return complete[static_cast<std::size_t>(day)];
  };
  const auto enough = [&](int first, int last) {
    Int found = 0;
    for (int day = first; day <= last; ++day) found += counts(day) ? 1 : 0;
    return found >= comparisonMinimumDays;
  };
  // By k = 13 both windows hold at least five days after today, whatever the flags say.
  constexpr int latest = 13;
  for (int k = 1; k < latest; ++k) {
    if (enough(1 - k, 7 - k) && enough(8 - k, 14 - k)) return k;
  }
  return latest;
}

std::vector<std::string> UsageSummary::describe(const Calendar& calendar) const {
  std::vector<std::string> result;
  result.push_back(todayLine());
  if (daysOfHistory > 0) {
    result.push_back(timeLine());
    result.push_back(visitsLine());
    result.push_back(grayLine());
  }
  if (comparisonStarts) {
    result.push_back("Comparisons start on " + dateText(*comparisonStarts, calendar));
  }
  return result;
}

std::string UsageSummary::todayLine() const {
  return "Today so far: " + duration(todaySeconds) + ", " + plural(todayVisits, "visit");
}

std::string UsageSummary::timeLine() const {
  const std::string total = duration(current.seconds);
  if (!compared) {
    if (daysOfHistory <= 6) {
      return "Last " + plural(daysOfHistory, "day") + ": " + total + " on your sites.";
    }
    return total + " on your sites in the last 7 days.";
  }
  const double a = perDay(compared->current.seconds, compared->currentDays);
  const double b = perDay(compared->previous.seconds, compared->previousDays);
  // Written so that an average that is not a number reads as under a minute, like duration.
  const std::string average =
      a >= 60 ? "about " + duration(a) + " a day" : std::string("under 1m a day");
  const Difference d = difference(wholeMinutes(a), wholeMinutes(b));
  const std::string change =
      d.sign == 0 ? std::string("the same as")
                  : minutesText(d.magnitude) + (d.sign > 0 ? " more than" : " less than");
  return total + " on your sites, " + average + ", " + change + " the 7 days before.";
}

std::string UsageSummary::visitsLine() const {
  const std::string head = plural(current.visits, "visit");
  if (!compared) return head + ".";
  const Int r = roundedPerDay(compared->current.visits, compared->currentDays);
  const Int p = roundedPerDay(compared->previous.visits, compared->previousDays);
  const std::string average =
      r < 1 ? std::string("under 1 a day") : "about " + std::to_string(r) + " a day";
  const Difference d = difference(r, p);
  const std::string change =
      d.sign == 0 ? std::string("the same as")
                  : std::to_string(d.magnitude) + (d.sign > 0 ? " more than" : " fewer than");
  return head + ", " + average + ", " + change + " the 7 days before.";
}

std::string UsageSummary::grayLine() const {
  if (current.grayCounted < grayLineMinimumVisits) return "Not enough gray visits yet.";
  std::string line = "After a site turned gray, you left within 2 minutes in " +
                     std::to_string(current.grayLeft) + " of " +
                     std::to_string(current.grayCounted) + " visits";
  if (compared && compared->previous.grayCounted >= grayLineMinimumVisits) {
    line += " (" + std::to_string(compared->previous.grayLeft) + " of " +
            std::to_string(compared->previous.grayCounted) + " the week before)";
  }
  return line + ".";
}

std::string UsageSummary::menuLine() const {
  if (daysOfHistory == 0) return "Today so far: " + duration(todaySeconds) + "…";
  return "Last 7 days: " + duration(current.seconds) + " on your sites…";
}

std::string UsageSummary::duration(double seconds) {
  const Int minutes = wholeMinutes(seconds);
  return minutes <= 0 ? "<1m" : minutesText(static_cast<UInt>(minutes));
}

std::string UsageSummary::dateText(Date date, const Calendar& calendar) {
  return calendar.mediumDateText(date);
}

std::optional<std::string> UsageSummary::SiteRow::change() const {
  if (!dailyAverage || !previousDailyAverage) return std::nullopt;
  const Difference d = difference(wholeMinutes(*dailyAverage), wholeMinutes(*previousDailyAverage));
  if (d.sign == 0) return "same";
  return (d.sign > 0 ? "up " : "down ") + minutesText(d.magnitude) + " a day";
}

}  // namespace palewick
