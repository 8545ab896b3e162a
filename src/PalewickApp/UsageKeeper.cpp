#include "PalewickApp/UsageKeeper.h"

#include <exception>

namespace palewick {

UsageKeeper::UsageKeeper(std::filesystem::path directory, const PlatformServices& services)
    : services_(services),
      log_(services.log, services.clock, services.calendar),
      store_(std::move(directory), services.files),
      recorder_(UsageHistory{}) {
  try {
    UsageStore::Loaded loaded = store_.load();
    recorder_ = UsageRecorder(std::move(loaded.history));
    if (loaded.setBrokenFileAside) {
      log_.line(
          "the usage history file could not be read, so it was set aside and a new history "
          "started");
    }
  } catch (const UsageStoreError&) {
    problem_ = Problem::needsNewerApp;
    log_.line(
        "the usage history file is from a newer version, so it is left as it is and not saved");
  } catch (const std::exception&) {
    problem_ = Problem::unreadable;
    log_.line("could not read the usage history file, so it is left as it is and not saved");
  }
}

void UsageKeeper::start() {
  powerOff_ = services_.workspaceNotifications.addObserver(
      NotificationName::willPowerOff, [this](const Notification&) {
        isPoweringOff_ = true;
        log_.line("logging out, restarting, or shutting down");
      });
  recorder_.appStarted(services_.clock.now(), services_.environment.bootTime(),
                       services_.calendar.current());
}

void UsageKeeper::stop() {
  recorder_.appStopping(
      services_.clock.now(),
      isPoweringOff_ ? UsageHistory::StopReason::shutdown : UsageHistory::StopReason::userQuit,
      services_.calendar.current());
  save();
}

void UsageKeeper::clearHistory() {
  if (problem_) return;
  recorder_.clearHistory(services_.clock.now());
  try {
    store_.clear();
  } catch (const std::exception&) {
    log_.line("could not remove the usage history files");
  }
  save();
  log_.line("usage history cleared");
}

void UsageKeeper::save() {
  if (problem_ || !recorder_.hasUnsavedChanges()) return;
  try {
    store_.save(recorder_.history());
    recorder_.setHasUnsavedChanges(false);
  } catch (const std::exception&) {
    log_.line("could not save the usage history");
  }
}

}  // namespace palewick
