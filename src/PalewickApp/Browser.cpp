#include "PalewickApp/Browser.h"

#include <functional>

namespace palewick {

RunningApp Browser::runningInstance(const Workspace& workspace) const {
  RunningApp candidate;
  Date candidateLaunch;
  for (auto& instance : workspace.runningApplications(bundleID)) {
    if (!instance || instance->isTerminated()) continue;
    const Date launched = instance->launchDate().value_or(Date::distantFuture());
    if (!candidate || launched < candidateLaunch) {
      candidate = std::move(instance);
      candidateLaunch = launched;
    }
  }
  return candidate;
}

}  // namespace palewick

std::size_t std::hash<palewick::Browser>::operator()(
    const palewick::Browser& browser) const noexcept {
  std::size_t seed = 0;
  const auto combine = [&seed](std::size_t value) {
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
  };
  combine(std::hash<std::string>{}(browser.bundleID));
  combine(std::hash<std::string>{}(browser.name));
  combine(std::hash<int>{}(static_cast<int>(browser.dialect)));
  combine(std::hash<bool>{}(browser.isTested));
  return seed;
}
