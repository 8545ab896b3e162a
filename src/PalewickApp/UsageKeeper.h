#pragma once

// Keeps the usage history across runs of the application. It loads "history.json" from the
// data folder when it is made and remembers for the whole run why the file cannot be used, if
// it cannot; starts a run at launch, bounded by the system's boot time; notes the system's
// announcement of a log-out, restart or shutdown, so that the stop at quit carries the right
// reason; saves when the history has unsaved changes; and clears it on the user's request.
// While a problem stands it still records into a fresh history in memory, for this run's
// statistics, but never writes or removes the history files. Every line it writes begins with
// the local time "HH:mm:ss" and a blank. Created once by the gray controller, which owns it for
// the life of the process; main thread only.

#include <filesystem>
#include <optional>
#include <span>

#include "PalewickCore/SiteSighting.h"
#include "PalewickCore/UsageHistory.h"
#include "PalewickCore/UsageRecorder.h"
#include "PalewickCore/UsageStore.h"
#include "Platform/Calendar.h"
#include "Platform/Date.h"
#include "Platform/Notifications.h"
#include "Platform/PlatformServices.h"
#include "Platform/TimestampedLog.h"

namespace palewick {

class UsageKeeper {
 public:
  // Why the history file is not used in this run.
  enum class Problem {
    needsNewerApp,  // written by a newer version
    unreadable,     // could not be read, or an unusable file could not be set aside
  };

  // Loads the history of `directory` (the data folder) at once, through `services.files`;
  // never throws. The objects `services` refers to must outlive the keeper.
  UsageKeeper(std::filesystem::path directory, const PlatformServices& services);
  UsageKeeper(const UsageKeeper&) = delete;
  UsageKeeper& operator=(const UsageKeeper&) = delete;

  // Fixed at creation; absent when the history file is usable. The settings show a text for it
  // and keep the history from being cleared while it is set.
  const std::optional<Problem>& problem() const { return problem_; }

  // Once, when the application has started: watches for the system's power-off announcement
  // and begins the run in the history. The start is saved by the next save.
  void start();

  // Once, at quit: ends the run (as a shutdown when the system announced a power-off, else as
  // the user's quit) and saves.
  void stop();

  // The user's request: empties the history, removes the files and saves the empty history.
  // Does nothing while a problem stands.
  void clearHistory();

  // Writes the history when it has unsaved changes and no problem stands; a failed write is
  // logged and tried again at the next save. The gray controller calls it whenever it saves its
  // counts.
  void save();

  // One reading of the gray controller: the tracker's sightings, the time, whether counting is
  // on (no pause) and the user's current calendar.
  void record(std::span<const SiteSighting> sightings, Date at, bool observing,
              const Calendar& calendar) {
    recorder_.record(sightings, at, observing, calendar);
  }

  // The history as recorded so far, for the seven-day summary.
  const UsageHistory& history() const { return recorder_.history(); }
  bool hasUnsavedChanges() const { return recorder_.hasUnsavedChanges(); }
  // True for good once the system announced a log-out, restart or shutdown after start().
  bool isPoweringOff() const { return isPoweringOff_; }

 private:
  PlatformServices services_;
  TimestampedLog log_;
  std::optional<Problem> problem_;
  UsageStore store_;
  UsageRecorder recorder_;
  bool isPoweringOff_ = false;
  ObserverToken powerOff_;  // removed with the keeper, so a late announcement finds nobody
};

}  // namespace palewick
