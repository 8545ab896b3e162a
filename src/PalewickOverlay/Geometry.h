#pragma once

// The flip between window-server coordinates (origin at the top-left corner of the primary
// screen, y downwards) and window-frame coordinates (origin at its bottom-left corner, y
// upwards). Reads the primary screen's height at every call, or takes it from one read of the
// screens that a whole reading shares. Main thread.

#include "Platform/Rect.h"
#include "Platform/WindowServer.h"

namespace palewick {

class Geometry {
 public:
  // The standardized rectangle with y = H - maxY, where H is the primary screen's height, or 0
  // with no screen attached. Its own inverse for rectangles of non-negative size.
  static Rect cocoa(const Rect& fromQuartz, const WindowServer& screens);
  static Rect quartz(const Rect& fromCocoa, const WindowServer& screens);

  // The screens as one read gives them: a reading reads them once and flips every frame it
  // meets with that read. Kept no longer than the reading, as screens come and go.
  struct Screens {
    double primaryHeight = 0;  // 0 with no screen attached
    static Screens of(const WindowServer& server);
  };
  static Rect cocoa(const Rect& fromQuartz, const Screens& screens);
  static Rect quartz(const Rect& fromCocoa, const Screens& screens);
};

}  // namespace palewick
