#pragma once

// What tests, benchmarks and the simulator's checks read of a gray controller's own state, kept
// beside the controller the way a test backend is kept beside the real one, so the product's
// interface holds only what the application uses. Read only; main thread, like the controller.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "PalewickApp/GrayController.h"
#include "PalewickApp/ProbedWindow.h"
#include "PalewickCore/VisitTracker.h"
#include "Platform/OwnWindows.h"

namespace palewick {

class GrayControllerInspection {
 public:
  explicit GrayControllerInspection(const GrayController& controller) : c_(controller) {}

  // The listed apps' windows of the last full reading.
  const std::vector<ProbedWindow>& appWindows() const { return c_.appWindows_; }
  // The tracker's answer in the last full reading, by window.
  const VisitTracker::Appearances& appearances() const { return c_.appearances_; }
  // The overlay windows, by the number of the screen window each covers.
  const OverlaySet::Overlays& overlays() const { return c_.overlays_.overlays(); }
  bool hasBackupTimer() const { return c_.backupTimer_ != nullptr; }
  // Readings begun since the controller was made, full or not.
  std::uint64_t readingsStarted() const { return c_.readingsStarted_; }
  // Rule changes announced (the moments onRulesChange is called, set or not).
  std::uint64_t rulesChangesAnnounced() const { return c_.rulesChangesAnnounced_; }

 private:
  const GrayController& c_;
};

}  // namespace palewick
