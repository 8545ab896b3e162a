#pragma once

// One entry of the window server's on-screen stack, in window-server coordinates. A plain
// value; any thread.

#include <cstdint>

#include "Platform/Rect.h"

namespace palewick {

struct StackedWindow {
  std::int64_t number = 0;
  std::int32_t ownerPID = 0;
  std::int64_t layer = 0;  // 0 is the layer of ordinary application windows
  double alpha = 1.0;      // 0 is fully transparent
  Rect bounds;             // as the window server reports them, not flipped

  bool operator==(const StackedWindow&) const = default;
};

}  // namespace palewick
