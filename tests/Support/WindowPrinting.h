#pragma once

// Readable test failures for rectangles and the overlay module's windows; found by argument
// lookup in their namespace.

#include <ostream>

#include "PalewickOverlay/ForeignWindow.h"
#include "PalewickOverlay/StackedWindow.h"
#include "Platform/Rect.h"

namespace palewick {

inline void PrintTo(const Rect& r, std::ostream* out) {
  *out << "(" << r.origin.x << ", " << r.origin.y << ", " << r.size.width << ", " << r.size.height
       << ")";
}

inline void PrintTo(const ForeignWindow& w, std::ostream* out) {
  *out << "{" << w.number << " ";
  PrintTo(w.frame, out);
  *out << (w.isOnScreen ? " on screen}" : " off screen}");
}

inline void PrintTo(const StackedWindow& w, std::ostream* out) {
  *out << "{" << w.number << " pid " << w.ownerPID << " layer " << w.layer << " alpha " << w.alpha
       << " ";
  PrintTo(w.bounds, out);
  *out << "}";
}

}  // namespace palewick
