#include <gtest/gtest.h>

#include "Soak.h"

namespace palewick::soak {
namespace {

// A few thousand actions in all, short enough for the sanitizer builds.
TEST(SoakTest, RandomDesktopActionsKeepOverlaysCompositorAndFilesInStep) {
  std::uint64_t grayReadings = 0;
  for (const std::uint64_t seed : {1U, 11U, 12U}) {
    const Outcome outcome = run(seed, {.actions = 800, .seconds = std::nullopt});
    std::string trail;
    for (const auto& action : outcome.lastActions) trail += "  " + action + "\n";
    EXPECT_EQ(outcome.failure, "")
        << "seed " << seed << " after " << outcome.actions << " actions; last actions:\n"
        << trail;
    EXPECT_GT(outcome.readings, 100U) << "seed " << seed;
    grayReadings += outcome.grayChecks;
  }
  EXPECT_GT(grayReadings, 100U) << "the soak grays windows";
}

TEST(SoakTest, ASeedReproducesItsRun) {
  const Outcome first = run(7, {.actions = 150, .seconds = std::nullopt});
  const Outcome again = run(7, {.actions = 150, .seconds = std::nullopt});
  EXPECT_EQ(first.readings, again.readings);
  EXPECT_EQ(first.grayChecks, again.grayChecks);
  EXPECT_EQ(first.lastActions, again.lastActions);
  EXPECT_EQ(first.virtualSeconds, again.virtualSeconds);
}

}  // namespace
}  // namespace palewick::soak
