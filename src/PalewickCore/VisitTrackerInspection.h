#pragma once

// What tests read of a visit tracker beside its answers: the state its next update starts from.
// The product never reads it; it lives beside the tracker so the tracker's own interface stays
// what the gray controller uses.

#include <optional>
#include <string>
#include <unordered_map>

#include "PalewickCore/VisitTracker.h"
#include "PalewickCore/WindowKey.h"
#include "Platform/Date.h"

namespace palewick {

class VisitTrackerInspection {
 public:
  // For each window of the last update that was assigned to a rule, the rule key.
  static const std::unordered_map<WindowKey, std::string>& siteByWindow(
      const VisitTracker& tracker) {
    return tracker.siteByWindow_;
  }
  // The `now` of the last update; absent before the first and after restoring.
  static std::optional<Date> lastUpdate(const VisitTracker& tracker) { return tracker.lastUpdate_; }
  // False until the first update after creation or restoring, which counts no opens.
  static bool hasStartingPoint(const VisitTracker& tracker) { return tracker.hasStartingPoint_; }
};

}  // namespace palewick
