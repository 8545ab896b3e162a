#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace palewick::soak {

// How long a soak runs: a number of actions, a wall-clock budget, or both (whichever ends first).
struct Budget {
  std::optional<std::uint64_t> actions;
  std::optional<double> seconds;
};

struct Outcome {
  std::uint64_t seed = 0;
  std::uint64_t actions = 0;
  std::uint64_t readings = 0;
  std::uint64_t grayChecks = 0;  // readings that found at least one window gray
  double virtualSeconds = 0;
  // Empty when every invariant held. Else the first broken one, then the actions that led to it.
  std::string failure;
  std::vector<std::string> lastActions;
};

// One application copy with its gray controller over a simulated desktop, driven by random
// desktop actions drawn from `seed`; the invariants are checked after every reading.
Outcome run(std::uint64_t seed, Budget budget);

}  // namespace palewick::soak
