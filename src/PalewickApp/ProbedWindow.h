#pragma once

// One sensed window as a sensing part hands it on: a browser window the probe read, or a window
// of a listed app. A plain value, copied whole; any thread.

#include <optional>
#include <string>

#include "PalewickCore/WindowKey.h"
#include "PalewickOverlay/ForeignWindow.h"

namespace palewick {

struct ProbedWindow {
  // A browser window: the browser's bundle identifier and its script's id for the window. An
  // app window: the app's bundle identifier and the window server's number.
  WindowKey key;
  // The window server's window that shows it; absent when none was paired with it.
  std::optional<ForeignWindow> screenWindow;
  // The normalized host of the visible tab's address, absent when there is none; for an app
  // window, the key of the rule that covers the app.
  std::optional<std::string> host;
};

}  // namespace palewick
