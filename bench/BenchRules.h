// The rule set and window frames the busy-desktop benchmarks share: 200 rules, the first 10 for
// listed apps, a third of them counting a 20-minute daily limit and a third gray in fixed hours.
#pragma once

#include <optional>
#include <string>

#include "PalewickCore/RuleSet.h"
#include "Platform/Rect.h"
#include "Platform/Uuid.h"

namespace palewick::bench {

constexpr int ruleCount = 200;
constexpr int listedAppCount = 10;
// The busy desktop's windows: three browsers with 10 windows each, one window of each listed app,
// 20 windows of other applications.
constexpr int browserCount = 3;
constexpr int windowsPerBrowser = 10;
constexpr int otherWindowCount = 20;

inline std::string listedAppID(int app) { return "com.example.app" + std::to_string(app); }

inline RuleSet busyRules() {
  RuleSet rules = RuleSet::fresh();
  for (int i = 0; i < ruleCount; ++i) {
    SiteSettings settings = SiteSettings::forNewSites();
    if (i % 3 == 0) settings.trigger = GrayTrigger::afterLimit(20, std::nullopt, CountPeriod::day);
    if (i % 3 == 1) settings.hours = ActiveHours{{8, 0}, {22, 0}};
    const bool app = i < listedAppCount;
    const std::string host =
        app ? "app:" + listedAppID(i) : "site" + std::to_string(i) + ".example";
    rules.sites.push_back(
        SiteRule{Uuid::random(), host,
                 app ? std::optional<std::string>("App " + std::to_string(i)) : std::nullopt,
                 i % 2 == 0, settings, SitePin::followSettings});
  }
  return rules;
}

// A window's frame in the stack: a cascade over a 2560 by 1440 screen, so windows overlap in
// many ways and some are mostly hidden.
inline Rect cascadeFrame(int index) {
  return Rect(40.0 * (index % 25), 30.0 * (index % 17), 900 + 13.0 * (index % 7),
              700 + 11.0 * (index % 5));
}

}  // namespace palewick::bench
