#include "PalewickCore/Visibility.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "Support/SampledVisibility.h"

namespace palewick {
namespace {

constexpr std::int32_t ownPID = 77;
constexpr std::int32_t otherPID = 12;

Visibility::Window window(std::int64_t number, Rect frame, std::int32_t owner = otherPID,
                          std::int64_t layer = 0, double alpha = 1.0) {
  return {.number = number, .frame = frame, .ownerPID = owner, .layer = layer, .alpha = alpha};
}

// A 16 by 16 target puts its samples at x, y = 0.5, 1.5, ... 15.5.
constexpr Rect target(0, 0, 16, 16);

TEST(VisibilityTest, WindowShareFollowsWhatIsInFrontOfIt) {
  struct Case {
    const char* name;
    std::vector<Visibility::Window> stack;  // front-most first; the target is number 1
    std::optional<double> expected;
  };
  const Rect leftHalf(0, 0, 8, 16);
  const Case cases[] = {
      {"nothing in front", {window(1, target)}, 1.0},
      {"not in the list", {window(2, target)}, std::nullopt},
      {"empty list", {}, std::nullopt},
      {"left half covered", {window(2, leftHalf), window(1, target)}, 0.5},
      {"fully covered", {window(2, Rect(-5, -5, 30, 30)), window(1, target)}, 0.0},
      {"panel layer", {window(2, leftHalf, otherPID, 3), window(1, target)}, 1.0},
      {"negative layer", {window(2, leftHalf, otherPID, -20), window(1, target)}, 1.0},
      {"transparent", {window(2, leftHalf, otherPID, 0, 0.0), window(1, target)}, 1.0},
      {"nan alpha", {window(2, leftHalf, otherPID, 0, std::nan("")), window(1, target)}, 1.0},
      {"nearly transparent", {window(2, leftHalf, otherPID, 0, 0.01), window(1, target)}, 0.5},
      {"own overlay", {window(2, leftHalf, ownPID), window(1, target)}, 1.0},
      {"behind", {window(1, target), window(2, leftHalf)}, 1.0},
      {"first of two with the number",
       {window(1, target), window(2, leftHalf), window(1, target)},
       1.0},
      {"the target's own owner covers",
       {window(2, leftHalf, otherPID), window(1, target, otherPID)},
       0.5},
      {"overlapping covers count once",
       {window(2, leftHalf), window(3, Rect(4, 0, 4, 16)), window(1, target)},
       0.5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Visibility::uncoveredFraction(1, c.stack, ownPID), c.expected) << c.name;
  }
}

TEST(VisibilityTest, QuarterUncoveredIsTheVisibilityThreshold) {
  // Rows 0 to 11 covered leaves 4 rows of 16 samples.
  const std::vector<Rect> sixtyFour{Rect(0, 0, 16, 12)};
  const double atThreshold = Visibility::uncoveredFraction(target, sixtyFour);
  EXPECT_EQ(atThreshold, 0.25);
  EXPECT_GE(atThreshold, Visibility::visibleFraction);

  const std::vector<Rect> sixtyThree{Rect(0, 0, 16, 12), Rect(0, 12, 1, 1)};
  const double below = Visibility::uncoveredFraction(target, sixtyThree);
  EXPECT_EQ(below, 0.24609375);
  EXPECT_LT(below, Visibility::visibleFraction);
}

TEST(VisibilityTest, SamplesOnMinimumEdgesAreCoveredOnMaximumEdgesNot) {
  struct Case {
    const char* name;
    Rect cover;
    double expected;
  };
  const Case cases[] = {
      // Covers exactly the sample column x = 0.5: min edge on it, max edge on x = 1.5.
      {"one column between samples", Rect(0.5, 0, 1, 16), 240 / 256.0},
      {"right edge on the centre line", Rect(-10, -10, 18, 40), 0.5},
      {"left edge on the centre line", Rect(8, -10, 18, 40), 0.5},
      {"between two sample rows", Rect(0, 0.6, 16, 0.8), 1.0},
      {"one sample", Rect(3.5, 3.5, 0.001, 0.001), 255 / 256.0},
      {"negative size reaching in", Rect(8, 16, -8, -8), 0.75},
      {"touching only", Rect(16, 0, 10, 16), 1.0},
      {"zero width", Rect(3.5, 0, 0, 16), 1.0},
  };
  for (const Case& c : cases) {
    const std::vector<Rect> covers{c.cover};
    EXPECT_EQ(Visibility::uncoveredFraction(target, covers), c.expected) << c.name;
  }
}

TEST(VisibilityTest, NoCoverOrAnUnusableTargetLeavesEverythingUncovered) {
  const double nan = std::nan("");
  const std::vector<Rect> everything{Rect(-1e9, -1e9, 2e9, 2e9)};
  EXPECT_EQ(Visibility::uncoveredFraction(target, {}), 1.0);
  EXPECT_EQ(Visibility::uncoveredFraction(Rect(5, 5, 0, 10), everything), 1.0);
  EXPECT_EQ(Visibility::uncoveredFraction(Rect(nan, 5, 10, 10), everything), 1.0);
  EXPECT_EQ(Visibility::uncoveredFraction(Rect(5, 5, 10, nan), everything), 1.0);
  EXPECT_EQ(Visibility::uncoveredFraction(Rect(5, 5, -10, -10), everything), 0.0);
}

// Rectangles of every kind the comparison with the plain sampling must survive.
class RectangleSource {
 public:
  explicit RectangleSource(unsigned seed) : random_(seed) {}

  Rect target() {
    switch (pick(6)) {
      case 0:  // near a huge origin, where sample coordinates round onto edges
        return Rect(1e16 + number(-8, 8), number(-1e3, 1e3), number(0, 4), number(0, 4));
      case 1:
        return Rect(number(-50, 50), number(-50, 50), size(), size());
      case 2:
        return Rect(pick(40), pick(40), 16.0 * (1 + pick(4)), 16.0 * (1 + pick(4)));
      default:
        return Rect(number(-2000, 2000), number(-2000, 2000), number(-1500, 1500),
                    number(-1500, 1500));
    }
  }

  Rect cover(const Rect& around) {
    switch (pick(5)) {
      case 0:
      case 1: {  // edges exactly on sample coordinates or on the target's edges
        const double minX = edge(around.minX(), around.width());
        const double minY = edge(around.minY(), around.height());
        Rect r(minX, minY, edge(around.minX(), around.width()) - minX,
               edge(around.minY(), around.height()) - minY);
        return r;
      }
      case 2:
        return Rect(around.minX() + number(-20, 20), around.minY() + number(-20, 20), size(),
                    size());
      case 3:
        return Rect(number(-2000, 2000), number(-2000, 2000), number(-1500, 1500),
                    number(-1500, 1500));
      default:
        return Rect(around.minX() + number(-1, 1) * around.width(),
                    around.minY() + number(-1, 1) * around.height(),
                    number(-1, 1.5) * around.width(), number(-1, 1.5) * around.height());
    }
  }

 private:
  unsigned pick(unsigned n) { return std::uniform_int_distribution<unsigned>(0, n - 1)(random_); }
  double number(double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(random_);
  }

  double size() {
    const double inf = std::numeric_limits<double>::infinity();
    switch (pick(12)) {
      case 0:
        return 0;
      case 1:
        return -number(0, 100);
      case 2:
        return std::nan("");
      case 3:
        return pick(2) ? inf : -inf;
      case 4:
        return 1e-300;
      default:
        return number(0, 100);
    }
  }

  // A sample coordinate of the target (computed as the sampling does), one of its edges, or
  // a coordinate right next to a sample.
  double edge(double min, double length) {
    const int k = static_cast<int>(pick(20)) - 2;
    const double offset = (k + 0.5) * (length / 16);
    const double sample = min + offset;
    switch (pick(6)) {
      case 0:
        return min;
      case 1:
        return min + length;
      case 2:
        return std::nextafter(sample, -std::numeric_limits<double>::infinity());
      case 3:
        return std::nextafter(sample, std::numeric_limits<double>::infinity());
      default:
        return sample;
    }
  }

  std::mt19937_64 random_;
};

std::string describe(const Rect& r) {
  std::ostringstream text;
  text.precision(17);
  text << "(" << r.origin.x << ", " << r.origin.y << ", " << r.size.width << ", " << r.size.height
       << ")";
  return text.str();
}

// Compares the fast share with the point-by-point one and reports the case when they differ.
bool agreesWithSampling(const Rect& of, const std::vector<Rect>& covers) {
  const double fast = Visibility::uncoveredFraction(of, covers);
  const double sampled = testing::sampledUncoveredFraction(of, covers);
  if (fast == sampled) return true;
  std::string text = "target " + describe(of) + " covers";
  for (const Rect& cover : covers) text += " " + describe(cover);
  ADD_FAILURE() << text << ": fast " << fast << ", sampled " << sampled;
  return false;
}

TEST(VisibilityTest, FastShareEqualsPointByPointSamplingOnManyRectangles) {
  RectangleSource source(20261218);
  for (int trial = 0; trial < 40000; ++trial) {
    const Rect of = source.target();
    std::vector<Rect> covers(static_cast<std::size_t>(trial % 9));
    for (Rect& cover : covers) cover = source.cover(of);
    if (!agreesWithSampling(of, covers)) break;
  }
}

TEST(VisibilityTest, FastShareEqualsPointByPointSamplingForTargetsFarFromTheOrigin) {
  // Origins many times a target's size, on both sides of where the rounding of sample
  // coordinates starts to matter, each with covers whose edges lie on and next to samples.
  RectangleSource source(99);
  std::mt19937_64 random(5);
  const double ratios[] = {0x1p20, 0x1p31, 0x1p32, 0x1p33, 0x1p40, 0x1p48};
  for (double ratio : ratios) {
    for (int trial = 0; trial < 3000; ++trial) {
      const double width = std::ldexp(1.0 + static_cast<double>(random() % 1024) / 1024,
                                      static_cast<int>(random() % 40) - 20);
      const double height = width * (0.5 + static_cast<double>(random() % 64) / 32);
      const double x = (random() % 2 ? ratio : -ratio) * width;
      const double y =
          (random() % 2 ? 1 : -1) * ratio * height * (1 + static_cast<double>(random() % 16) / 16);
      const Rect of(x, y, random() % 4 ? width : -width, height);
      std::vector<Rect> covers(1 + static_cast<std::size_t>(trial % 4));
      for (Rect& cover : covers) cover = source.cover(of);
      if (!agreesWithSampling(of, covers)) return;
    }
  }
}

TEST(VisibilityTest, FastWindowShareEqualsPointByPointSamplingOnManyStacks) {
  RectangleSource source(7);
  std::mt19937 random(11);
  for (int trial = 0; trial < 3000; ++trial) {
    std::vector<Visibility::Window> stack;
    const Rect first = source.target();
    for (std::int64_t n = 0; n < 12; ++n) {
      const auto bits = static_cast<std::uint32_t>(random());
      stack.push_back(window(static_cast<std::int64_t>(bits % 10),
                             bits % 3 == 0 ? source.target() : source.cover(first),
                             (bits >> 4) % 4 == 0 ? ownPID : otherPID, (bits >> 6) % 5 == 0 ? 8 : 0,
                             (bits >> 9) % 6 == 0 ? 0.0 : 1.0));
    }
    for (std::int64_t number = 0; number < 11; ++number) {
      ASSERT_EQ(Visibility::uncoveredFraction(number, stack, ownPID),
                testing::sampledUncoveredFraction(number, stack, ownPID))
          << "trial " << trial << " window " << number;
    }
  }
}

}  // namespace
}  // namespace palewick
