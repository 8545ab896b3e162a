#include "Platform/Rect.h"

#include <algorithm>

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

double Rect::minX() const { return size.width < 0 ? origin.x + size.width : origin.x; }
double Rect::minY() const { return size.height < 0 ? origin.y + size.height : origin.y; }
double Rect::maxX() const { return size.width < 0 ? origin.x : origin.x + size.width; }
double Rect::maxY() const { return size.height < 0 ? origin.y : origin.y + size.height; }
double Rect::midX() const { return origin.x + size.width / 2; }
double Rect::midY() const { return origin.y + size.height / 2; }
double Rect::width() const { return size.width < 0 ? -size.width : size.width; }
double Rect::height() const { return size.height < 0 ? -size.height : size.height; }

bool Rect::intersects(const Rect& other) const {
  // Written so that any NaN edge makes a comparison, and so the answer, false.
  return std::max(minX(), other.minX()) < std::min(maxX(), other.maxX()) &&
         std::max(minY(), other.minY()) < std::min(maxY(), other.maxY()) && minX() < maxX() &&
         minY() < maxY() && other.minX() < other.maxX() && other.minY() < other.maxY();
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
