#pragma once

// Rectangle geometry in doubles with the window server's rules: edges and sizes read from the
// standardized rectangle (negative sizes flipped), a point on a minimum edge lies inside and one
// on a maximum edge outside. A plain value; any thread.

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

  double minX() const;
  double minY() const;
  double maxX() const;
  double maxY() const;
  double midX() const;
  double midY() const;
  double width() const;   // always >= 0 (or NaN)
  double height() const;  // always >= 0 (or NaN)

  // True when the two share an area of positive size; rectangles that only touch do not.
  // Any NaN makes it false.
  bool intersects(const Rect& other) const;

  // minX <= x < maxX and minY <= y < maxY.
  bool contains(Point point) const;

  // Equal when the standardized rectangles are equal.
  bool operator==(const Rect& other) const;
};

}  // namespace palewick
