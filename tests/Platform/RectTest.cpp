#include "Platform/Rect.h"

#include <gtest/gtest.h>

#include <cmath>

namespace palewick {
namespace {

TEST(RectTest, NegativeSizesAreStandardized) {
  const Rect r(10, 20, -4, -6);
  EXPECT_EQ(r.minX(), 6);
  EXPECT_EQ(r.maxX(), 10);
  EXPECT_EQ(r.minY(), 14);
  EXPECT_EQ(r.maxY(), 20);
  EXPECT_EQ(r.width(), 4);
  EXPECT_EQ(r.height(), 6);
  EXPECT_EQ(r.standardized().origin, (Point{6, 14}));
  EXPECT_EQ(r, Rect(6, 14, 4, 6));
}

TEST(RectTest, IntersectionNeedsSharedArea) {
  struct Case {
    Rect a, b;
    bool expected;
  };
  const double nan = std::nan("");
  const Case cases[] = {
      {{0, 0, 10, 10}, {5, 5, 10, 10}, true},
      {{0, 0, 10, 10}, {10, 0, 10, 10}, false},  // touching edges
      {{0, 0, 10, 10}, {2, 2, 1, 1}, true},      // inside
      {{0, 0, 10, 10}, {3, 3, 0, 5}, false},     // zero width
      {{0, 0, 10, 10}, {12, 12, -5, -5}, true},  // negative size reaching in
      {{0, 0, 10, 10}, {nan, 0, 5, 5}, false},
      {{0, 0, 10, 10}, {0, 0, nan, 5}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.a.intersects(c.b), c.expected) << c.b.origin.x << "," << c.b.size.width;
    EXPECT_EQ(c.b.intersects(c.a), c.expected);
  }
}

TEST(RectTest, MinimumEdgesAreInsideMaximumEdgesOutside) {
  const Rect r(0, 0, 10, 10);
  EXPECT_TRUE(r.contains({0, 0}));
  EXPECT_TRUE(r.contains({9.999, 9.999}));
  EXPECT_FALSE(r.contains({10, 5}));
  EXPECT_FALSE(r.contains({5, 10}));
  EXPECT_FALSE(r.contains({-0.001, 5}));
  EXPECT_FALSE(r.contains({std::nan(""), 5}));
  EXPECT_TRUE(Rect(10, 10, -10, -10).contains({0, 0}));
  EXPECT_FALSE(Rect(10, 10, -10, -10).contains({10, 10}));
}

TEST(RectTest, NanRectanglesAreNeverEqual) {
  const Rect r(std::nan(""), 0, 1, 1);
  EXPECT_FALSE(r == r);
}

}  // namespace
}  // namespace palewick
