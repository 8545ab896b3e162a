#pragma once

// What one listed rule shows now and how much of its limits has been used, as the settings
// window and the status menu word it. Made by VisitTracker::status. A plain value; any thread.

#include <cstdint>
#include <optional>
#include <string>

#include "PalewickCore/CountPeriod.h"

namespace palewick {

struct SiteStatus {
  // In the order in which they are tested: the first that fits is the state.
  enum class State {
    keptGray,      // pinned gray
    keptInColor,   // pinned in color
    dayOff,        // today is a shared day off
    notToday,      // today's weekday is not one of the rule's days
    outsideHours,  // the rule has hours and now lies outside them
    gray,          // the rule applies and is in its gray phase
    color,         // the rule applies and is in color
  };

  State state = State::color;
  // Opens counted in the trigger's period; 0 for a right-away trigger.
  std::int64_t opensUsed = 0;
  // The trigger's opens limit; absent for a right-away trigger or when it has none.
  std::optional<std::int64_t> opensLimit = std::nullopt;
  // Whole minutes on screen in the trigger's period (truncated); 0 for a right-away trigger.
  std::int64_t minutesUsed = 0;
  // The trigger's minutes limit; absent for a right-away trigger or when it has none.
  std::optional<std::int64_t> minutesLimit = std::nullopt;
  // The trigger's count period; absent for a right-away trigger.
  std::optional<CountPeriod> period = std::nullopt;

  // One line for people: "Gray now", "In color: 4 of 10 minutes and 1 of 3 opens this hour".
  std::string text() const;

  bool operator==(const SiteStatus&) const = default;
};

}  // namespace palewick
