#pragma once

// One window a sensing part found: its key, the window server's window it was paired with and
// the normalized host it shows. Made by the browser probe for browser windows (in the browser's
// window order) and by the app monitor for listed apps' windows. A plain value without
// equality of its own; any thread.

#include <optional>
#include <string>

#include "PalewickCore/WindowKey.h"
#include "PalewickOverlay/ForeignWindow.h"

namespace palewick {

struct ProbedWindow {
  WindowKey key;
  // Absent when no window-server window was paired with it.
  std::optional<ForeignWindow> screenWindow = std::nullopt;
  // The normalized host of its visible tab (for an app window the app's rule key); absent when
  // the address is missing or names no host.
  std::optional<std::string> host = std::nullopt;
};

}  // namespace palewick
