#include "PalewickCore/Visibility.h"

#include <array>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace palewick {
namespace {

constexpr int gridSize = 16;

// Two doubles handled side by side (an x and a y), and 128 bits of masks: the same arithmetic
// on both lanes, and comparisons that set all bits of a lane where true, so that clamping and
// picking take no branches.
using Pair = double __attribute__((vector_size(16)));
using Bits = std::uint64_t __attribute__((vector_size(16)));
using Words = std::uint32_t __attribute__((vector_size(16)));
using Shorts = std::uint16_t __attribute__((vector_size(16)));

// `value > low ? value : low` in each lane; a NaN value gives `low`. SSE2's maximum follows
// exactly this rule in one instruction, where g++ builds the lane-wise choice from four.
inline Pair atLeast(Pair value, Pair low) {
#if defined(__SSE2__)
  return _mm_max_pd(value, low);
#else
  return value > low ? value : low;
#endif
}

// `value < high ? value : high` in each lane; a NaN value gives `high`.
inline Pair atMost(Pair value, Pair high) {
#if defined(__SSE2__)
  return _mm_min_pd(value, high);
#else
  return value < high ? value : high;
#endif
}

// Whether any lane of a mask of lane-wide comparison results (all bits of a lane set or none)
// is set.
inline bool anyLaneSet(Bits mask) {
#if defined(__SSE2__)
  return _mm_movemask_epi8(std::bit_cast<__m128i>(mask)) != 0;
#else
  return (mask[0] | mask[1]) != 0;
#endif
}

// Whether all 128 bits are set.
inline bool allSet(Bits mask) {
#if defined(__SSE2__)
  const __m128i bits = std::bit_cast<__m128i>(mask);
  return _mm_movemask_epi8(_mm_cmpeq_epi8(bits, _mm_set1_epi8(-1))) == 0xFFFF;
#else
  return (mask[0] & mask[1]) == ~std::uint64_t{0};
#endif
}

// The places of bounds are read in units of 1/65536 of a cell: adding 1.5 * 2^36 to a place in
// 0.5...16.5 rounds it to that unit and leaves the rounded place times 65536 in the low 21 bits
// (the offset's own low 48 bits are clear).
constexpr double fixedPointOffset = 0x1.8p36;
constexpr int fractionBits = 16;
// How far a sample's own place may lie from its index plus one for places to stand in for
// comparisons with the samples; a bound then counts as clear of the samples when its fixed
// place is at least two units from a whole number.
[[maybe_unused]] constexpr double sampleSlack = 1.0 / 65536;

// The sample coordinates of a rectangle along one axis. They never decrease (a non-negative
// cell size times growing factors plus one offset, each step rounded monotonically), so the
// samples inside a range are always a run, found from two counts.
class Axis {
 public:
  Axis(double min, double length)
      : min_(min), length_(length), cell_(length / gridSize), cellsPerPoint_(gridSize / length) {}

  double min() const { return min_; }
  double cellsPerPoint() const { return cellsPerPoint_; }

  // The per-point definition's computation, rounded step by step: the product is its own
  // statement so that no compiler fuses it with the sum into one differently rounded
  // operation, and every coordinate, and with it every edge comparison, comes out bit for bit
  // the same.
  double sample(int index) const {
    const double offset = (index + 0.5) * cell_;
    return min_ + offset;
  }

  // Whether every sample's place (see SampleGrid::place) lies within sampleSlack of its index
  // plus one. With u = 2^-53, each of the six rounded steps from the sample's offset to its
  // place errs by at most u relative, the sum with the minimum by u (|min| + length) absolute;
  // in cells that is at most 80u + 16.02u (|min| / length + 1) while no step overflows or
  // leaves the normal range, below 2^-16 = 2^37 u when |min| <= 2^32 length.
  bool placesMatchSamples() const {
    const double magnitude = std::fabs(min_);
    return length_ >= 0x1p-900 && length_ <= 0x1p1000 && magnitude <= 0x1p1000 &&
           magnitude <= 0x1p32 * length_;
  }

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

 private:
  double min_;
  double length_;
  double cell_;
  double cellsPerPoint_;
};

// The grid as rows 0 to 7 and rows 8 to 15, 16 bits to a row, bit c for column c.
struct Halves {
  Bits top;
  Bits bottom;
};

// For each count, every row's bits of the columns below it, and all bits of the rows below it
// in each half.
struct MasksBelow {
  std::array<Bits, gridSize + 1> columns;
  std::array<Bits, gridSize + 1> topRows;
  std::array<Bits, gridSize + 1> bottomRows;
};

constexpr MasksBelow masksBelow = [] {
  MasksBelow masks{};
  for (std::size_t count = 0; count <= gridSize; ++count) {
    const std::uint64_t lanes = ((std::uint64_t{1} << count) - 1) * 0x0001000100010001ULL;
    masks.columns[count] = Bits{lanes, lanes};
    std::array<std::uint64_t, 4> words{};
    for (std::size_t row = 0; row < count; ++row) {
      words[row / 4] |= std::uint64_t{0xFFFF} << (16 * (row % 4));
    }
    masks.topRows[count] = Bits{words[0], words[1]};
    masks.bottomRows[count] = Bits{words[2], words[3]};
  }
  return masks;
}();

// Counts of samples below a cover's edges, in either order on each axis: the cover holds the
// columns between the first two and the rows between the last two.
struct Block {
  std::size_t x1;
  std::size_t x2;
  std::size_t y1;
  std::size_t y2;
};

inline int bitCount(std::uint64_t word) {
  word = word - ((word >> 1) & 0x5555555555555555ULL);
  word = (word & 0x3333333333333333ULL) + ((word >> 2) & 0x3333333333333333ULL);
  word = (word + (word >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
  return static_cast<int>((word * 0x0101010101010101ULL) >> 56);
}

// Which of a rectangle's 256 sample points are covered so far. A point lies in a rectangle
// exactly when its x lies in the rectangle's x range and its y in the y range, so a covering
// rectangle marks a block of rows times a block of columns: a few operations per axis and a
// handful of mask operations, never 256 point tests.
class SampleGrid {
 public:
  explicit SampleGrid(const Rect& target)
      : target_(target),
        columns_(target.minX(), target.width()),
        rows_(target.minY(), target.height()),
        min_{columns_.min(), rows_.min()},
        cellsPerPoint_{columns_.cellsPerPoint(), rows_.cellsPerPoint()} {
    // Every step of a place is rounded in a way that keeps the order of its input, so a bound
    // placed below a sample's own place lies below the sample, and one placed above it lies
    // above. When each sample's place lies next to its index plus one, a bound placed well
    // between two whole numbers therefore has exactly the lower one's count of samples below
    // it. When moreover every sample lies inside the target, a cover holding a sample on each
    // axis shares an area with the target, and the intersection test can be left out.
    placesWork_ = columns_.placesMatchSamples() && rows_.placesMatchSamples() &&
                  columns_.sample(0) >= target.minX() &&
                  columns_.sample(gridSize - 1) < target.maxX() &&
                  rows_.sample(0) >= target.minY() && rows_.sample(gridSize - 1) < target.maxY();
#ifndef NDEBUG
    for (int i = 0; placesWork_ && i < gridSize; ++i) {
      const Pair offBy = place(Pair{columns_.sample(i), rows_.sample(i)}) - (i + 1.0);
      assert(std::fabs(offBy[0]) <= sampleSlack && std::fabs(offBy[1]) <= sampleSlack);
    }
#endif
  }

  bool placesWork() const { return placesWork_; }

  // Only for a grid whose places work.
  void coverByPlaces(const Rect& cover) {
    Block block{};
    if (!placedBlock(cover, block) && !sampledBlock(cover, block)) [[unlikely]] {
      return;
    }
    mark(block);
  }

  void coverBySamples(const Rect& cover) {
    Block block{};
    if (sampledBlock(cover, block)) mark(block);
  }

  bool fullyCovered() const { return allSet(covered_.top & covered_.bottom); }

  double uncoveredFraction() const {
    if (fullyCovered()) return 0.0;
    const int coveredCount = bitCount(covered_.top[0]) + bitCount(covered_.top[1]) +
                             bitCount(covered_.bottom[0]) + bitCount(covered_.bottom[1]);
    return (gridSize * gridSize - coveredCount) * 0.00390625;
  }

 private:
  // Where bounds fall among the samples of each lane's axis, clamped to 0.5...16.5, sample i
  // sitting near i + 1. A NaN lands on 0.5.
  Pair place(Pair bound) const {
    const Pair low = {0.5, 0.5};
    const Pair high = {gridSize + 0.5, gridSize + 0.5};
    const Pair distance = bound - min_;
    const Pair cells = distance * cellsPerPoint_;
    return atMost(atLeast(cells + low, low), high);
  }

  // The place in fixed point in the low 21 bits; the bits above are the offset's.
  static Bits fixedPoint(Pair place) {
    const Pair offset = {fixedPointOffset, fixedPointOffset};
    return std::bit_cast<Bits>(place + offset);
  }

  // The block of a cover from the places of its origin and far corner, when no bound lies near
  // a sample and no edge is NaN; false otherwise. A cover of zero width or height gives an
  // empty block.
  bool placedBlock(const Rect& cover, Block& block) const {
    static_assert(sizeof(Point) == sizeof(Pair) && sizeof(Size) == sizeof(Pair));
    Pair origin;
    Pair size;
    std::memcpy(&origin, &cover.origin, sizeof origin);
    std::memcpy(&size, &cover.size, sizeof size);
    const Pair far = origin + size;
    const Bits near = fixedPoint(place(origin));
    const Bits away = fixedPoint(place(far));
    // A fraction of 0, 1, 65534 or 65535 units is too close to call.
    const Bits fraction = Bits{} + ((std::uint64_t{1} << fractionBits) - 4);
    const Bits clear = ((near + 2) & fraction) | (((away + 2) & fraction) << 32);
    const Bits unsure = std::bit_cast<Bits>(std::bit_cast<Words>(clear) == 0);
    // `far != far` marks the lanes that are not a number.
    if (anyLaneSet(unsure |
                   std::bit_cast<Bits>(far != far))) {  // NOLINT(misc-redundant-expression)
      return false;
    }
    // The whole parts are the second 16 bits of each lane.
    const Shorts nearCounts = std::bit_cast<Shorts>(near);
    const Shorts awayCounts = std::bit_cast<Shorts>(away);
    block = {nearCounts[1], awayCounts[1], nearCounts[5], awayCounts[5]};
    return true;
  }

  // The block of a cover by comparisons with the samples; false when the cover shares no area
  // with the target and so, as the definition drops it before sampling, counts for nothing.
  bool sampledBlock(const Rect& cover, Block& block) const {
    if (!cover.intersects(target_)) return false;
    block = {static_cast<std::size_t>(columns_.countBelow(cover.minX())),
             static_cast<std::size_t>(columns_.countBelow(cover.maxX())),
             static_cast<std::size_t>(rows_.countBelow(cover.minY())),
             static_cast<std::size_t>(rows_.countBelow(cover.maxY()))};
    return true;
  }

  void mark(const Block& block) {
    const Bits columns = masksBelow.columns[block.x1] ^ masksBelow.columns[block.x2];
    covered_.top |= columns & (masksBelow.topRows[block.y1] ^ masksBelow.topRows[block.y2]);
    covered_.bottom |=
        columns & (masksBelow.bottomRows[block.y1] ^ masksBelow.bottomRows[block.y2]);
  }

  Rect target_;
  Axis columns_;
  Axis rows_;
  Pair min_;
  Pair cellsPerPoint_;
  bool placesWork_ = false;
  Halves covered_{};
};

// The uncovered share of `target` under the covers `forEachCover` hands, in order, to the
// function it is given, until that function returns true (all covered). The choice between
// places and samples is made once, outside the loop.
template <typename ForEachCover>
double uncoveredShare(const Rect& target, ForEachCover forEachCover) {
  SampleGrid grid(target);
  if (grid.placesWork()) {
    forEachCover([&grid](const Rect& cover) {
      grid.coverByPlaces(cover);
      return grid.fullyCovered();
    });
  } else {
    forEachCover([&grid](const Rect& cover) {
      grid.coverBySamples(cover);
      return grid.fullyCovered();
    });
  }
  return grid.uncoveredFraction();
}

}  // namespace

double Visibility::uncoveredFraction(const Rect& of, std::span<const Rect> coveredBy) {
  return uncoveredShare(of, [coveredBy](auto&& cover) {
    for (const Rect& rect : coveredBy) {
      if (cover(rect)) break;
    }
  });
}

std::optional<double> Visibility::uncoveredFraction(std::int64_t ofWindow,
                                                    std::span<const Window> in,
                                                    std::int32_t ignoringOwner) {
  // The stack is searched eight windows at a time, one branch per eight comparisons: the
  // gray controller asks for every window, so finding them is a good part of the work.
  constexpr std::size_t stride = 8;
  std::size_t index = 0;
  while (index + stride <= in.size()) {
    bool found = false;
    for (std::size_t k = 0; k < stride; ++k) found |= in[index + k].number == ofWindow;
    if (found) break;
    index += stride;
  }
  while (index < in.size() && in[index].number != ofWindow) ++index;
  if (index == in.size()) return std::nullopt;

  const std::span<const Window> inFront = in.first(index);
  return uncoveredShare(in[index].frame, [inFront, ignoringOwner](auto&& cover) {
    for (const Window& front : inFront) {
      if (front.layer != 0 || !(front.alpha > 0.0) || front.ownerPID == ignoringOwner) continue;
      if (cover(front.frame)) break;
    }
  });
}

}  // namespace palewick
