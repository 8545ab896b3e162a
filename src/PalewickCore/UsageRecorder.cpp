#include "PalewickCore/UsageRecorder.h"

#include <algorithm>
#include <utility>

#include "PalewickCore/VisitTracker.h"

namespace palewick {

UsageRecorder::UsageRecorder(UsageHistory history) : history_(std::move(history)) {}

void UsageRecorder::record(std::span<const SiteSighting> sightings, Date at, bool observing,
                           const Calendar& calendar) {
  const LocalDays local(calendar);
  Update update;
  update.now = at;
  update.observing = observing;
  update.today = local.key(at);
  // A long gap, a clock set back, or the first recording of a run credit no time: nobody knows
  // what was on screen meanwhile.
  if (lastUpdate_ && at > *lastUpdate_ && at - *lastUpdate_ <= VisitTracker::longestCountedGap) {
    update.counted = local.split(*lastUpdate_, at);
  }
  update.stamp = ++stamp_;

  for (const SiteSighting& sighting : sightings) {
    const bool visible = sighting.visible && observing;
    const bool gray = sighting.gray && visible;
    const bool automaticGray = sighting.automaticGray && visible;
    sites_[sighting.host].advance(sighting.host, visible, gray, automaticGray, update, history_);
  }
  // Each host is sighted at most once, so more states than sightings means some were missed.
  if (sites_.size() > sightings.size()) leaveSitesOffTheList(update);

  lastUpdate_ = at;
  history_.lastRun = UsageHistory::Run{at, std::nullopt};
  hasUnsavedChanges_ = true;
}

void UsageRecorder::SiteState::advance(const std::string& host, bool visibleNow, bool grayNow,
                                       bool automaticGrayNow, const Update& update,
                                       UsageHistory& history) {
  // The time since the previous recording goes to what was on screen at it.
  if (visible) {
    for (const auto& piece : update.counted) {
      history.update(host, piece.day, [&](UsageHistory::Totals& totals) {
        totals.seconds += piece.seconds;
        if (gray) totals.graySeconds += piece.seconds;
      });
    }
  }

  if (outOfViewSince && update.now - *outOfViewSince >= visitGrace) endVisit(*outOfViewSince);

  if (visibleNow) {
    if (!onVisit) {
      onVisit = true;
      history.update(host, update.today, [](UsageHistory::Totals& totals) { ++totals.visits; });
    }
    outOfViewSince.reset();
    if (automaticGrayNow && !visitHasMoment) {
      visitHasMoment = true;
      moments.push_back({update.now, update.today, std::nullopt});
    }
  } else if (onVisit && !outOfViewSince) {
    // The grace runs from the first recording that found the site away.
    outOfViewSince = update.now;
  }

  if (!moments.empty()) settleMoments(host, update, history);

  visible = visibleNow;
  gray = grayNow;
  stamp = update.stamp;
}

void UsageRecorder::SiteState::endVisit(Date wentOutOfView) {
  for (auto& moment : moments) {
    if (!moment.left) moment.left = wentOutOfView <= moment.time + grayWindow;
  }
  onVisit = false;
  outOfViewSince.reset();
  visitHasMoment = false;
}

void UsageRecorder::SiteState::settleMoments(const std::string& host, const Update& update,
                                             UsageHistory& history) {
  if (onVisit) {
    const auto undecided = std::find_if(moments.begin(), moments.end(),
                                        [](const GrayMoment& moment) { return !moment.left; });
    if (undecided != moments.end()) {
      const Date windowEnd = undecided->time + grayWindow;
      // Away at or before the window's end, the visit's end decides, or coming back does.
      if (update.now >= windowEnd && (!outOfViewSince || *outOfViewSince > windowEnd)) {
        undecided->left = false;
      }
    }
  }
  std::erase_if(moments, [&](const GrayMoment& moment) {
    const Date windowEnd = moment.time + grayWindow;
    // A pause within the window says nothing about the user's answer.
    if (!update.observing && update.now <= windowEnd) return true;
    if (!moment.left || update.now < windowEnd) return false;
    const bool left = *moment.left;
    history.update(host, moment.day, [&](UsageHistory::Totals& totals) {
      if (left) {
        ++totals.grayLeft;
      } else {
        ++totals.grayStayed;
      }
    });
    return true;
  });
}

void UsageRecorder::leaveSitesOffTheList(const Update& update) {
  std::vector<std::string> missed;
  for (const auto& [host, state] : sites_) {
    if (state.stamp != update.stamp) missed.push_back(host);
  }
  for (const std::string& host : missed) {
    SiteState& state = sites_.at(host);
    state.advance(host, false, false, false, update, history_);
    if (!state.onVisit && state.moments.empty()) sites_.erase(host);
  }
}

void UsageRecorder::appStarted(Date at, std::optional<Date> bootTime, const Calendar& calendar) {
  const LocalDays local(calendar);
  if (const auto& lastRun = history_.lastRun) {
    std::optional<std::pair<Date, Date>> unobserved;
    if (!lastRun->stop) {
      const Date end = bootTime && *bootTime > lastRun->lastAlive ? *bootTime : at;
      unobserved = {lastRun->lastAlive, end};
    } else if (lastRun->stop->reason == UsageHistory::StopReason::userQuit) {
      unobserved = {lastRun->stop->time, at};
    }
    if (unobserved) {
      // Days older than retention keeps are pruned below anyway; starting at the oldest kept
      // day gives the same history without walking a corrupt file's distant past day by day.
      const Date oldestKept = local.start(-(UsageHistory::keptDays - 1), at);
      history_.addUnobserved(std::max(unobserved->first, oldestKept), unobserved->second, local);
    }
  }
  if (!history_.began) history_.began = at;
  history_.lastRun = UsageHistory::Run{at, std::nullopt};
  history_.prune(at, local);
  forgetRecordings();
}

void UsageRecorder::appStopping(Date at, UsageHistory::StopReason reason,
                                const Calendar& calendar) {
  history_.lastRun = UsageHistory::Run{at, UsageHistory::Stop{at, reason}};
  history_.prune(at, LocalDays(calendar));
  forgetRecordings();
}

void UsageRecorder::clearHistory(Date at) {
  history_ = history_.cleared(at);
  forgetRecordings();
}

void UsageRecorder::forgetRecordings() {
  sites_.clear();
  lastUpdate_.reset();
  hasUnsavedChanges_ = true;
}

}  // namespace palewick
