#pragma once

// The visit tracker's counts as they are saved across a restart: per rule key the opens and
// on-screen periods of the last 25 hours and the counts of the browsing session. Phases,
// latches and window assignments are not part of it. Taken and restored by VisitTracker,
// written and read by TrackerSnapshotStore. A plain value; main thread.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Calendar.h"
#include "Platform/Date.h"

namespace palewick {

struct TrackerSnapshot {
  static constexpr std::int64_t currentSchemaVersion = 1;

  struct SiteCounts {
    // In the tracker's order, oldest first.
    std::vector<Date> opens;
    // In the tracker's order. A file may hold intervals ending before they start; restoring
    // passes over them.
    std::vector<DateInterval> onScreen;
    std::int64_t sessionOpens = 0;
    double sessionSeconds = 0;

    bool operator==(const SiteCounts&) const = default;
  };

  std::int64_t schemaVersion = currentSchemaVersion;
  Date savedAt;
  // Start of the browsing session current when the snapshot was taken; absent when no
  // supported browser ran.
  std::optional<Date> sessionStart;
  // By rule key.
  std::map<std::string, SiteCounts> sites;

  bool operator==(const TrackerSnapshot&) const = default;
};

}  // namespace palewick
