#pragma once

// Turns the visit tracker's sightings of every reading into the per-day usage history: credits
// on-screen and gray seconds to each site's local day, counts a visit when a site comes into
// view after being away for the visit grace, and follows every visit on which a site turned
// gray by its own rule for the gray window to learn whether the user left or stayed. It also
// records how runs start and end, so time between runs lands in the history as unobserved, and
// applies the history's retention. Reads no clock: time and calendar are arguments. A value
// owned by the usage keeper, main thread only.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "PalewickCore/LocalDays.h"
#include "PalewickCore/SiteSighting.h"
#include "PalewickCore/UsageHistory.h"
#include "Platform/Calendar.h"
#include "Platform/Date.h"

namespace palewick {

class UsageRecorder {
 public:
  // How long a site may be out of view before its visit ends.
  static constexpr double visitGrace = 30.0;
  // Leaving within this time after a site turned gray counts as leaving, still being there
  // after it as staying.
  static constexpr double grayWindow = 120.0;

  explicit UsageRecorder(UsageHistory history);

  const UsageHistory& history() const { return history_; }

  // True once the history changed since it was loaded or marked saved; the owner sets it to
  // false after a successful save.
  bool hasUnsavedChanges() const { return hasUnsavedChanges_; }
  void setHasUnsavedChanges(bool value) { hasUnsavedChanges_ = value; }

  // One reading: the tracker's sightings (each rule key at most once), its time, and whether
  // the application observes at all (no pause); a pause makes every site invisible.
  void record(std::span<const SiteSighting> sightings, Date at, bool observing,
              const Calendar& calendar);

  // A run begins: the time since the last run is added as unobserved, unless that run ended
  // with a shutdown. `bootTime` bounds the span after a run that ended without a stop.
  void appStarted(Date at, std::optional<Date> bootTime, const Calendar& calendar);

  // The run ends; visits under way end and gray moments not yet counted are lost.
  void appStopping(Date at, UsageHistory::StopReason reason, const Calendar& calendar);

  // Empties the history; it begins again at `at` and still knows how the last run ended.
  void clearHistory(Date at);

 private:
  // A visit on which the site turned gray by its own rule, until the user's answer is counted.
  struct GrayMoment {
    Date time;
    std::string day;           // the day the answer is counted on
    std::optional<bool> left;  // absent while undecided
  };

  // What every site state advanced in one recording shares.
  struct Update {
    Date now;
    bool observing = false;
    std::string today;
    std::vector<LocalDays::Piece> counted;  // time since the previous recording, by day
    std::int64_t stamp = 0;
  };

  struct SiteState {
    bool visible = false;  // as of the recording in which it was last advanced
    bool gray = false;
    bool onVisit = false;
    std::optional<Date> outOfViewSince;
    bool visitHasMoment = false;
    std::vector<GrayMoment> moments;  // oldest first
    std::int64_t stamp = 0;           // the recording in which it was last advanced

    void advance(const std::string& host, bool visibleNow, bool grayNow, bool automaticGrayNow,
                 const Update& update, UsageHistory& history);
    void endVisit(Date wentOutOfView);
    void settleMoments(const std::string& host, const Update& update, UsageHistory& history);
  };

  void leaveSitesOffTheList(const Update& update);
  void forgetRecordings();

  UsageHistory history_;
  bool hasUnsavedChanges_ = false;
  std::unordered_map<std::string, SiteState> sites_;
  std::optional<Date> lastUpdate_;
  std::int64_t stamp_ = 0;
};

}  // namespace palewick
