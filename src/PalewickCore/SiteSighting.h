#pragma once

// The visit tracker's summary of one listed rule in one reading, which the usage recorder turns
// into the usage history. Carries no window keys. A plain value; any thread.

#include <string>

namespace palewick {

struct SiteSighting {
  // The rule key: a web host, or "app:" followed by a bundle identifier.
  std::string host;
  // At least one window of the rule is on screen.
  bool visible = false;
  // Every on-screen window of the rule is gray; false when none is on screen.
  bool gray = false;
  // Gray because the rule itself is in its gray phase, not by a pin, a window request or a
  // time of showing everything in color.
  bool automaticGray = false;

  bool operator==(const SiteSighting&) const = default;
};

}  // namespace palewick
