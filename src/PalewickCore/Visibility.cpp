#include "PalewickCore/Visibility.h"

#include <array>
#include <bit>

namespace palewick {
namespace {

constexpr int gridSize = 16;
constexpr std::uint16_t fullRow = 0xFFFF;

// The sample grid of one rectangle and which of its points are covered so far. A point is
// covered by a rectangle exactly when its column lies in the rectangle's x range and its row in
// the y range, so each covering rectangle costs two passes over 16 coordinates and one mask per
// row instead of 256 point tests.
class SampleGrid {
 public:
  explicit SampleGrid(const Rect& target) : target_(target) {
    // The same expression the plain per-point definition uses, so every coordinate, and with
    // it every edge comparison, comes out bit for bit the same.
    const double minX = target.minX();
    const double minY = target.minY();
    const double cellWidth = target.width() / gridSize;
    const double cellHeight = target.height() / gridSize;
    for (int i = 0; i < gridSize; ++i) {
      xs_[static_cast<std::size_t>(i)] = minX + (i + 0.5) * cellWidth;
      ys_[static_cast<std::size_t>(i)] = minY + (i + 0.5) * cellHeight;
    }
  }

  // Marks the samples `cover` contains; covers that share no area with the target are passed
  // over, as the definition drops them before sampling.
  void cover(const Rect& cover) {
    if (!cover.intersects(target_)) return;
    const std::uint16_t columns = band(xs_, cover.minX(), cover.maxX());
    if (columns == 0) return;
    const std::uint16_t rows = band(ys_, cover.minY(), cover.maxY());
    for (std::size_t r = 0; r < gridSize; ++r) {
      if ((rows >> r) & 1U) covered_[r] = static_cast<std::uint16_t>(covered_[r] | columns);
    }
  }

  bool fullyCovered() const {
    std::uint16_t all = fullRow;
    for (std::uint16_t row : covered_) all &= row;
    return all == fullRow;
  }

  double uncoveredFraction() const {
    int coveredCount = 0;
    for (std::uint16_t row : covered_) coveredCount += std::popcount(row);
    return (gridSize * gridSize - coveredCount) * 0.00390625;
  }

 private:
  // Bit i set when low <= samples[i] < high, the containment rule along one axis.
  static std::uint16_t band(const std::array<double, gridSize>& samples, double low,
                            double high) {
    unsigned bits = 0;
    for (std::size_t i = 0; i < gridSize; ++i) {
      bits |= static_cast<unsigned>(samples[i] >= low && samples[i] < high) << i;
    }
    return static_cast<std::uint16_t>(bits);
  }

  Rect target_;
  std::array<double, gridSize> xs_{};
  std::array<double, gridSize> ys_{};
  std::array<std::uint16_t, gridSize> covered_{};
};

}  // namespace

double Visibility::uncoveredFraction(const Rect& of, std::span<const Rect> coveredBy) {
  SampleGrid grid(of);
  for (const Rect& cover : coveredBy) {
    grid.cover(cover);
    if (grid.fullyCovered()) break;
  }
  return grid.uncoveredFraction();
}

std::optional<double> Visibility::uncoveredFraction(std::int64_t ofWindow,
                                                    std::span<const Window> in,
                                                    std::int32_t ignoringOwner) {
  std::size_t index = 0;
  while (index < in.size() && in[index].number != ofWindow) ++index;
  if (index == in.size()) return std::nullopt;

  SampleGrid grid(in[index].frame);
  for (std::size_t i = 0; i < index; ++i) {
    const Window& front = in[i];
    if (front.layer != 0 || !(front.alpha > 0.0) || front.ownerPID == ignoringOwner) continue;
    grid.cover(front.frame);
    if (grid.fullyCovered()) break;
  }
  return grid.uncoveredFraction();
}

}  // namespace palewick
