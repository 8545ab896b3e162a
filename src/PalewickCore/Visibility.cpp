#include "PalewickCore/Visibility.h"

#include <array>
#include <bit>

namespace palewick {
namespace {

constexpr int gridSize = 16;

// The sample coordinates of a rectangle along one axis. They never decrease (a non-negative
// cell size times growing factors plus one offset, each step rounded monotonically), so the
// samples inside a range are always a run, found from two counts.
class Axis {
 public:
  Axis(double min, double length) : min_(min), cellsPerPoint_(gridSize / length) {
    // The per-point definition's computation, rounded step by step: the product is its own
    // statement so that no compiler fuses it with the sum into one differently rounded
    // operation, and every coordinate, and with it every edge comparison, comes out bit for bit
    // the same.
    const double cell = length / gridSize;
    for (int i = 0; i < gridSize; ++i) {
      const double offset = (i + 0.5) * cell;
      samples_[static_cast<std::size_t>(i)] = min + offset;
    }
  }

  // Bit i set when low <= sample i < high, the containment rule along one axis.
  std::uint32_t band(double low, double high) const {
    const int first = countBelow(low);
    const int end = countBelow(high);
    if (end <= first) return 0;
    return ((std::uint32_t{1} << end) - 1) & ~((std::uint32_t{1} << first) - 1);
  }

 private:
  // How many samples lie below `bound`. Arithmetic on the cell size guesses the count and two
  // comparisons with the samples confirm it; only when rounding misled the guess (near a
  // huge origin, or a bound on a sample) are the samples walked. With a NaN every comparison
  // is false and the count 0.
  int countBelow(double bound) const {
    double guess = (bound - min_) * cellsPerPoint_ - 0.5;
    guess = guess > 0 ? guess : 0;
    guess = guess < gridSize ? guess : gridSize;
    int count = static_cast<int>(guess);
    count += static_cast<double>(count) < guess;
    const bool confirmed = (count == 0 || sample(count - 1) < bound) &&
                           (count == gridSize || !(sample(count) < bound));
    if (!confirmed) [[unlikely]] {
      while (count > 0 && !(sample(count - 1) < bound)) --count;
      while (count < gridSize && sample(count) < bound) ++count;
    }
    return count;
  }

  double sample(int index) const { return samples_[static_cast<std::size_t>(index)]; }

  double min_;
  double cellsPerPoint_;
  std::array<double, gridSize> samples_{};
};

// Which of a rectangle's 256 sample points are covered so far. A point lies in a rectangle
// exactly when its x lies in the rectangle's x range and its y in the y range, so a covering
// rectangle marks a block of rows times a block of columns: a few comparisons per axis and a
// handful of mask operations, never 256 point tests.
class SampleGrid {
 public:
  explicit SampleGrid(const Rect& target)
      : target_(target),
        columns_(target.minX(), target.width()),
        rows_(target.minY(), target.height()) {}

  // Covers that share no area with the target count for nothing, as the definition drops them
  // before sampling.
  void cover(const Rect& cover) {
    if (!cover.intersects(target_)) return;
    const std::uint64_t columns = columns_.band(cover.minX(), cover.maxX());
    const std::uint32_t rows = rows_.band(cover.minY(), cover.maxY());
    const std::uint64_t spread = columns * 0x0001000100010001ULL;
    for (std::size_t word = 0; word < words; ++word) {
      covered_[word] |= spread & rowLanes[(rows >> (4 * word)) & 0xF];
    }
  }

  bool fullyCovered() const {
    return (covered_[0] & covered_[1] & covered_[2] & covered_[3]) == ~std::uint64_t{0};
  }

  double uncoveredFraction() const {
    int coveredCount = 0;
    for (std::uint64_t word : covered_) coveredCount += std::popcount(word);
    return (gridSize * gridSize - coveredCount) * 0.00390625;
  }

 private:
  // Four rows of 16 samples per word: row r is the 16 bits from 16 * (r % 4) of word r / 4.
  static constexpr std::size_t words = 4;
  // For four bits of row flags, the lanes of those rows.
  static constexpr std::array<std::uint64_t, 16> rowLanes = [] {
    std::array<std::uint64_t, 16> lanes{};
    for (std::size_t pattern = 0; pattern < 16; ++pattern) {
      for (std::size_t lane = 0; lane < 4; ++lane) {
        if ((pattern >> lane) & 1) lanes[pattern] |= std::uint64_t{0xFFFF} << (16 * lane);
      }
    }
    return lanes;
  }();

  Rect target_;
  Axis columns_;
  Axis rows_;
  std::array<std::uint64_t, words> covered_{};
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
