#include "PalewickOverlay/Geometry.h"

#include <vector>

namespace palewick {
namespace {

Rect flip(const Rect& rect, double height) {
  return Rect(rect.minX(), height - rect.maxY(), rect.width(), rect.height());
}

}  // namespace

Geometry::Screens Geometry::Screens::of(const WindowServer& server) {
  const std::vector<Rect> frames = server.screenFrames();
  return {frames.empty() ? 0.0 : frames.front().height()};
}

Rect Geometry::cocoa(const Rect& fromQuartz, const WindowServer& screens) {
  return flip(fromQuartz, Screens::of(screens).primaryHeight);
}

Rect Geometry::quartz(const Rect& fromCocoa, const WindowServer& screens) {
  return flip(fromCocoa, Screens::of(screens).primaryHeight);
}

Rect Geometry::cocoa(const Rect& fromQuartz, const Screens& screens) {
  return flip(fromQuartz, screens.primaryHeight);
}

Rect Geometry::quartz(const Rect& fromCocoa, const Screens& screens) {
  return flip(fromCocoa, screens.primaryHeight);
}

}  // namespace palewick
