#include "PalewickOverlay/Geometry.h"

#include <vector>

namespace palewick {
namespace {

Rect flip(const Rect& rect, const WindowServer& screens) {
  const std::vector<Rect> frames = screens.screenFrames();
  const double height = frames.empty() ? 0.0 : frames.front().height();
  return Rect(rect.minX(), height - rect.maxY(), rect.width(), rect.height());
}

}  // namespace

Rect Geometry::cocoa(const Rect& fromQuartz, const WindowServer& screens) {
  return flip(fromQuartz, screens);
}

Rect Geometry::quartz(const Rect& fromCocoa, const WindowServer& screens) {
  return flip(fromCocoa, screens);
}

}  // namespace palewick
