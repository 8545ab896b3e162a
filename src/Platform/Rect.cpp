#include "Platform/Rect.h"

namespace palewick {

Rect Rect::standardized() const {
  Rect result = *this;
  if (result.size.width < 0) {
    result.origin.x += result.size.width;
    result.size.width = -result.size.width;
  }
  if (result.size.height < 0) {
    result.origin.y += result.size.height;
    result.size.height = -result.size.height;
  }
  return result;
}

bool Rect::contains(Point point) const {
  return point.x >= minX() && point.x < maxX() && point.y >= minY() && point.y < maxY();
}

bool Rect::operator==(const Rect& other) const {
  const Rect a = standardized();
  const Rect b = other.standardized();
  return a.origin == b.origin && a.size == b.size;
}

}  // namespace palewick
