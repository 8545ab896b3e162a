#pragma once

// The uncovered share computed the plain way, point by point over the 16 by 16 sample grid.
// Slow and obviously right: the visibility tests and benchmark hold the fast computation
// against it.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "PalewickCore/Visibility.h"
#include "Platform/Rect.h"

namespace palewick::testing {

inline double sampledUncoveredFraction(const Rect& of, std::span<const Rect> coveredBy) {
  std::vector<Rect> covers;
  for (const Rect& cover : coveredBy) {
    if (cover.intersects(of)) covers.push_back(cover);
  }
  const double w = of.width();
  const double h = of.height();
  int uncovered = 0;
  for (int r = 0; r < 16; ++r) {
    for (int c = 0; c < 16; ++c) {
      // Products apart from the sums, so that no compiler fuses them into one rounding.
      const double dx = (c + 0.5) * (w / 16);
      const double dy = (r + 0.5) * (h / 16);
      const Point sample{of.minX() + dx, of.minY() + dy};
      bool covered = false;
      for (const Rect& cover : covers) {
        if (cover.contains(sample)) {
          covered = true;
          break;
        }
      }
      if (!covered) ++uncovered;
    }
  }
  return uncovered * 0.00390625;
}

inline std::optional<double> sampledUncoveredFraction(std::int64_t ofWindow,
                                                      std::span<const Visibility::Window> in,
                                                      std::int32_t ignoringOwner) {
  for (std::size_t index = 0; index < in.size(); ++index) {
    if (in[index].number != ofWindow) continue;
    std::vector<Rect> covers;
    for (std::size_t i = 0; i < index; ++i) {
      const Visibility::Window& front = in[i];
      if (front.layer == 0 && front.alpha > 0.0 && front.ownerPID != ignoringOwner) {
        covers.push_back(front.frame);
      }
    }
    return sampledUncoveredFraction(in[index].frame, covers);
  }
  return std::nullopt;
}

}  // namespace palewick::testing
