#pragma once

// How much of a window the user can see: the share of a 16 by 16 grid of sample points in the
// window that no normal window of another application in front of it covers. Pure functions;
// the gray controller calls them on the main thread once per window and reading.

#include <cstdint>
#include <optional>
#include <span>

#include "Platform/Rect.h"

namespace palewick {

class Visibility {
 public:
  // The uncovered share from which a window counts as on screen.
  static constexpr double visibleFraction = 0.25;

  // One window of the window server's stack.
  struct Window {
    std::int64_t number = 0;
    Rect frame;
    std::int32_t ownerPID = 0;
    std::int64_t layer = 0;
    double alpha = 1.0;

    bool operator==(const Window&) const = default;
  };

  // The share of `of`'s sample points that lie in none of the rectangles of `coveredBy`: a
  // whole multiple of 1/256 in 0...1. The sample points are the centres of the cells of a 16 by
  // 16 grid over the standardized rectangle; a point on a covering rectangle's minimum edge is
  // covered, one on its maximum edge is not. Only covering rectangles that share an area with
  // `of` count, so a rectangle of zero width or height, or with a NaN, is never covered.
  static double uncoveredFraction(const Rect& of, std::span<const Rect> coveredBy);

  // The uncovered share of the first window of `in` (front-most first) numbered `ofWindow`,
  // covered by the windows in front of it that are ordinary (layer 0), not fully transparent
  // and not owned by `ignoringOwner`. Absent when no window has that number.
  static std::optional<double> uncoveredFraction(std::int64_t ofWindow, std::span<const Window> in,
                                                 std::int32_t ignoringOwner);
};

}  // namespace palewick
