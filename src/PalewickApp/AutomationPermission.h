#pragma once

// Whether this program may control another application through Apple events.

namespace palewick {

struct AutomationPermission {
  enum class Access { allowed, notAsked, denied, notRunning };
};

}  // namespace palewick
