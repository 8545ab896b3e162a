#pragma once

// Rectangle geometry in doubles with the window server's rules: edges and sizes read from the
// standardized rectangle (negative sizes flipped), a point on a minimum edge lies inside and one
// on a maximum edge outside. A plain value; any thread.

#include <algorithm>

namespace palewick {

struct Point {
  double x = 0;
  double y = 0;
  bool operator==(const Point&) const = default;
};

struct Size {
  double width = 0;
  double height = 0;
  bool operator==(const Size&) const = default;
};

struct Rect {
  Point origin;
  Size size;

  constexpr Rect() = default;
  constexpr Rect(double x, double y, double width, double height)
      : origin{x, y}, size{width, height} {}
  constexpr Rect(Point o, Size s) : origin(o), size(s) {}

  // Same rectangle with a non-negative width and height.
  Rect standardized() const;

  // The edge and size readers and the intersection test are inline: the visibility of every
  // window reads them for every window in front of it, many thousand times a reading.
  constexpr double minX() const { return size.width < 0 ? origin.x + size.width : origin.x; }
  constexpr double minY() const { return size.height < 0 ? origin.y + size.height : origin.y; }
  constexpr double maxX() const { return size.width < 0 ? origin.x : origin.x + size.width; }
  constexpr double maxY() const { return size.height < 0 ? origin.y : origin.y + size.height; }
  constexpr double midX() const { return origin.x + size.width / 2; }
  constexpr double midY() const { return origin.y + size.height / 2; }
  // Always >= 0 (or NaN).
  constexpr double width() const { return size.width < 0 ? -size.width : size.width; }
  constexpr double height() const { return size.height < 0 ? -size.height : size.height; }

  // True when the two share an area of positive size; rectangles that only touch do not.
  // Any NaN makes it false: every comparison with one is false.
  constexpr bool intersects(const Rect& other) const {
    return std::max(minX(), other.minX()) < std::min(maxX(), other.maxX()) &&
           std::max(minY(), other.minY()) < std::min(maxY(), other.maxY()) && minX() < maxX() &&
           minY() < maxY() && other.minX() < other.maxX() && other.minY() < other.maxY();
  }

  // minX <= x < maxX and minY <= y < maxY.
  bool contains(Point point) const;

  // Equal when the standardized rectangles are equal.
  bool operator==(const Rect& other) const;
};

}  // namespace palewick
