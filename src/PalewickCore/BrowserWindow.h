#pragma once

// One sensed browser or app window as the visit tracker sees it in one reading: its key, what
// it shows and whether it counts as seen. Built afresh by the gray controller at every reading.
// A plain value; any thread.

#include <optional>
#include <string>

#include "PalewickCore/WindowKey.h"

namespace palewick {

struct BrowserWindow {
  WindowKey id;
  // A browser window: the normalized host of its visible tab, absent when there is none. An app
  // window: the key of the rule that covers the app.
  std::optional<std::string> host = std::nullopt;
  // No pause in force, paired with a window-server window and at least a quarter uncovered.
  bool isOnScreen = false;

  bool operator==(const BrowserWindow&) const = default;
};

}  // namespace palewick
