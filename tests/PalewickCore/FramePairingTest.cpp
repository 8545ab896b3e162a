#include "PalewickCore/FramePairing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace palewick {
namespace {

using Pairing = std::vector<std::optional<std::int64_t>>;
constexpr auto none = std::nullopt;

TEST(FramePairingTest, PairsEachReportedFrameAtMostOnce) {
  struct Case {
    const char* name;
    std::vector<Rect> reported;
    std::vector<Rect> among;
    Pairing previous;
    Pairing expected;
  };
  const Rect a(0, 0, 800, 600);
  const Rect b(100, 50, 1024, 768);
  const Rect c(300, 300, 400, 400);
  const double nan = std::nan("");
  const Case cases[] = {
      {"no reported frames", {}, {a, b}, {0, 1}, {}},
      {"by frame", {b, a}, {a, b}, {}, {1, 0}},
      {"nothing fits", {c}, {a, b}, {}, {none}},
      {"previous pairing stands though the window moved far",
       {Rect(900, 900, 10, 10)},
       {a, b},
       {1},
       {1}},
      {"previous shorter than the frames", {a, b}, {b, a}, {1}, {1, 0}},
      {"previous entries beyond the frames are ignored", {a}, {a, b}, {none, 0}, {0}},
      {"previous -1 falls back to the frame", {b}, {a, b}, {-1}, {1}},
      {"previous equal to the count falls back to the frame", {b}, {a, b}, {2}, {1}},
      {"previous far out of range", {b}, {a, b}, {1LL << 40}, {1}},
      {"same previous twice: the earlier keeps it", {b, b}, {b, b}, {0, 0}, {0, 1}},
      {"same previous twice and no other fit", {b, a}, {b, c}, {0, 0}, {0, none}},
      {"a kept pairing is not taken by frame", {c, a}, {a, c}, {0, none}, {0, none}},
      {"lower index wins, a twin gets the other", {a, a}, {a, a}, {}, {0, 1}},
      {"greedy in frame order",
       {Rect(1.9, 0, 800, 600), Rect(1.0, 0, 800, 600)},
       {Rect(1.0, 0, 800, 600), Rect(2.5, 0, 800, 600)},
       {},
       {0, none}},
      {"exactly one point off in every measure pairs",
       {Rect(11, 21, 801, 601)},
       {Rect(10, 20, 800, 600)},
       {},
       {0}},
      {"1.0001 off in x does not pair",
       {Rect(11.0001, 20, 800, 600)},
       {Rect(10, 20, 800, 600)},
       {},
       {none}},
      {"1.0001 off in y does not pair",
       {Rect(10, 18.9999, 800, 600)},
       {Rect(10, 20, 800, 600)},
       {},
       {none}},
      {"1.0001 off in width does not pair",
       {Rect(10, 20, 801.0001, 600)},
       {Rect(10, 20, 800, 600)},
       {},
       {none}},
      {"1.0001 off in height does not pair",
       {Rect(10, 20, 800, 598.9999)},
       {Rect(10, 20, 800, 600)},
       {},
       {none}},
      {"standardized frames compare", {Rect(800, 600, -800, -600)}, {a}, {}, {0}},
      {"nan never pairs by frame", {Rect(nan, 0, 800, 600)}, {Rect(nan, 0, 800, 600)}, {}, {none}},
      {"nan frame keeps its previous pairing", {Rect(nan, 0, 800, 600)}, {a}, {0}, {0}},
  };
  for (const Case& row : cases) {
    EXPECT_EQ(FramePairing::pair(row.reported, row.among, row.previous), row.expected) << row.name;
  }
}

}  // namespace
}  // namespace palewick
