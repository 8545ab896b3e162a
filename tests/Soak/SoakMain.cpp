// palewick-soak: random desktop actions against the application for as long as asked.
// SOAK_ACTIONS=N and/or SOAK_SECONDS=N (default 10000 actions), SEED=N (default: the time).
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>

#include "Soak.h"

int main() {
  using palewick::soak::Budget;
  Budget budget;
  if (const char* actions = std::getenv("SOAK_ACTIONS"); actions && *actions)
    budget.actions = std::stoull(actions);
  if (const char* seconds = std::getenv("SOAK_SECONDS"); seconds && *seconds)
    budget.seconds = std::stod(seconds);
  if (!budget.actions && !budget.seconds) budget.actions = 10000;
  std::uint64_t seed = static_cast<std::uint64_t>(
      std::chrono::system_clock::now().time_since_epoch().count() % 1'000'000'007);
  if (const char* given = std::getenv("SEED"); given && *given) seed = std::stoull(given);

  const auto began = std::chrono::steady_clock::now();
  const auto outcome = palewick::soak::run(seed, budget);
  const double took =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  std::cout << "soak seed " << outcome.seed << ": " << outcome.actions << " actions, "
            << outcome.readings << " readings (" << outcome.grayChecks << " with gray windows), "
            << outcome.virtualSeconds << " s of virtual time in " << took << " s\n";
  if (outcome.failure.empty()) return 0;
  std::cout << "FAILED: " << outcome.failure << "\nlast actions:\n";
  for (const auto& action : outcome.lastActions) std::cout << "  " << action << "\n";
  std::cout << "reproduce with SEED=" << outcome.seed << " SOAK_ACTIONS=" << outcome.actions
            << " make soak\n";
  return 1;
}
