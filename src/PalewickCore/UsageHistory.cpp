#include "PalewickCore/UsageHistory.h"

#include <string>

namespace palewick {

namespace {

// A day with more unobserved time than this is too incomplete to compare with others.
constexpr double longestUnobservedInCoveredDay = 3600;

}  // namespace

bool UsageHistory::Totals::isZero() const {
  return seconds == 0 && graySeconds == 0 && visits == 0 && grayLeft == 0 && grayStayed == 0;
}

bool UsageHistory::covers(Date dayStarting, const LocalDays& local) const {
  if (!began || *began > dayStarting) return false;
  return covers(dayStarting, local.key(dayStarting));
}

bool UsageHistory::covers(Date dayStarting, const std::string& dayKey) const {
  if (!began || *began > dayStarting) return false;
  const auto day = days.find(dayKey);
  if (day == days.end()) return true;
  return day->second.unobservedSeconds <= longestUnobservedInCoveredDay;
}

UsageHistory UsageHistory::cleared(Date at) const {
  UsageHistory fresh;
  fresh.began = at;
  fresh.lastRun = lastRun;
  return fresh;
}

UsageHistory::Totals& UsageHistory::totals(const std::string& ruleKey, const std::string& on) {
  return days[on].sites[ruleKey];
}

void UsageHistory::addUnobserved(Date from, Date to, const LocalDays& local) {
  for (const auto& piece : local.split(from, to))
    days[piece.day].unobservedSeconds += piece.seconds;
}

void UsageHistory::prune(Date now, const LocalDays& local) {
  const std::string cutoff = local.key(local.start(-(keptDays - 1), now));
  std::erase_if(days, [&](const auto& entry) { return entry.first < cutoff; });
}

}  // namespace palewick
