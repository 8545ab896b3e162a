#include "PalewickCore/FramePairing.h"

#include <algorithm>
#include <cmath>

namespace palewick {
namespace {

constexpr double tolerance = 1.0;

// False for a NaN difference, so a frame with a NaN edge never pairs by its frame.
bool within(double a, double b) { return std::fabs(a - b) <= tolerance; }

bool framesAgree(const Rect& a, const Rect& b) {
  return within(a.minX(), b.minX()) && within(a.minY(), b.minY()) && within(a.width(), b.width()) &&
         within(a.height(), b.height());
}

}  // namespace

std::vector<std::optional<std::int64_t>> FramePairing::pair(
    std::span<const Rect> reported, std::span<const Rect> among,
    std::span<const std::optional<std::int64_t>> previous) {
  std::vector<std::optional<std::int64_t>> result(reported.size());
  std::vector<bool> taken(among.size(), false);
  const auto candidates = static_cast<std::int64_t>(among.size());

  const std::size_t kept = std::min(reported.size(), previous.size());
  for (std::size_t i = 0; i < kept; ++i) {
    const std::optional<std::int64_t> index = previous[i];
    if (!index || *index < 0 || *index >= candidates) continue;
    const auto slot = static_cast<std::size_t>(*index);
    if (taken[slot]) continue;
    result[i] = *index;
    taken[slot] = true;
  }

  for (std::size_t i = 0; i < reported.size(); ++i) {
    if (result[i]) continue;
    for (std::size_t j = 0; j < among.size(); ++j) {
      if (taken[j] || !framesAgree(among[j], reported[i])) continue;
      result[i] = static_cast<std::int64_t>(j);
      taken[j] = true;
      break;
    }
  }
  return result;
}

}  // namespace palewick
