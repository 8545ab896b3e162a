#pragma once

// One window of another application as the overlay module hands it out, in window-frame
// coordinates. A plain value; any thread.

#include <cstdint>

#include "Platform/Rect.h"

namespace palewick {

struct ForeignWindow {
  std::int64_t number = 0;
  Rect frame;               // flipped to window-frame coordinates
  bool isOnScreen = false;  // false when only the list of all windows holds it

  bool operator==(const ForeignWindow&) const = default;
};

}  // namespace palewick
