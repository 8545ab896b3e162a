#include "PalewickCore/UsageSummaryCache.h"

#include <algorithm>
#include <set>
#include <utility>

#include "PalewickCore/LocalDays.h"

namespace palewick {

namespace {

std::optional<UsageHistory::Day> dayOf(const UsageHistory& history, const std::string& key) {
  const auto found = history.days.find(key);
  if (found == history.days.end()) return std::nullopt;
  return found->second;
}

}  // namespace

UsageSummary UsageSummaryCache::summary(const UsageHistory& history,
                                        const std::vector<std::string>& hosts, Date now,
                                        const Calendar& calendar) {
  // Within the local day of the last summary, in the same calendar, today's start and key are
  // known without asking the calendar again.
  const bool sameDay = past_ && sameCalendar(*past_, calendar) && past_->todayStart <= now &&
                       now < past_->tomorrowStart;
  if (sameDay && stillHolds(*past_, history, hosts, past_->todayStart,
                            history.covers(past_->todayStart, past_->todayKey))) {
    // Today's figures over the listed keys, summed in the order make() sums them.
    UsageSummary result = past_->summary;
    UsageSummary::Period today;
    if (const auto found = history.days.find(past_->todayKey); found != history.days.end()) {
      today = UsageSummary::period(found->second.sites, past_->keys);
    }
    result.todaySeconds = today.seconds;
    result.todayVisits = today.visits;
    result.lines.front() = result.todayLine();
    return result;
  }

  ++wholeBuilds_;
  const LocalDays local(calendar);
  Past past;
  past.timeZoneId = calendar.timeZoneId();
  past.localeId = calendar.localeId();
  past.kind = calendar.kind();
  past.todayStart = local.start(0, now);
  past.tomorrowStart = local.start(1, now);
  past.todayKey = local.key(past.todayStart);
  past.todayComplete = history.covers(past.todayStart, past.todayKey);
  past.began = history.began;
  past.hosts = hosts;
  const std::set<std::string> keySet(hosts.begin(), hosts.end());
  past.keys.assign(keySet.begin(), keySet.end());
  for (std::size_t i = 0; i < pastDays; ++i) {
    past.dayKeys[i] = local.key(local.start(-static_cast<std::int64_t>(i + 1), now));
    past.days[i] = dayOf(history, past.dayKeys[i]);
  }
  past.summary = UsageSummary::make(history, hosts, now, calendar);
  past_ = std::move(past);
  return past_->summary;
}

bool UsageSummaryCache::sameCalendar(const Past& past, const Calendar& calendar) {
  return past.timeZoneId == calendar.timeZoneId() && past.localeId == calendar.localeId() &&
         past.kind == calendar.kind();
}

bool UsageSummaryCache::stillHolds(const Past& past, const UsageHistory& history,
                                   const std::vector<std::string>& hosts, Date todayStart,
                                   bool todayComplete) {
  if (past.todayStart != todayStart || past.todayComplete != todayComplete ||
      past.began != history.began || past.hosts != hosts) {
    return false;
  }
  for (std::size_t i = 0; i < pastDays; ++i) {
    const auto found = history.days.find(past.dayKeys[i]);
    if (found == history.days.end()) {
      if (past.days[i]) return false;
    } else if (!past.days[i] || !(*past.days[i] == found->second)) {
      return false;
    }
  }
  return true;
}

}  // namespace palewick
