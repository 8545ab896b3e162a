// One tracker update at the size the gray controller meets at worst: many browser windows over
// a long rule list, readings 5 s apart, windows now and then switching sites.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "PalewickCore/VisitTracker.h"
#include "Platform/Calendar.h"
#include "Platform/Uuid.h"

namespace palewick {
namespace {

RuleSet rulesOf(std::int64_t count) {
  RuleSet rules = RuleSet::fresh();
  for (std::int64_t i = 0; i < count; ++i) {
    SiteSettings settings = SiteSettings::forNewSites();
    switch (i % 4) {
      case 0:
        settings.trigger = GrayTrigger::afterLimit(std::nullopt, 3, CountPeriod::hour);
        break;
      case 1:
        settings.trigger = GrayTrigger::afterLimit(30, std::nullopt, CountPeriod::day);
        settings.hours = ActiveHours{{8, 0}, {20, 0}};
        break;
      case 2:
        settings.trigger = GrayTrigger::afterLimit(10, 5, CountPeriod::session);
        settings.stayGray = StayGray::forMinutes(5);
        break;
      default:
        settings.trigger = GrayTrigger::rightAway();
        settings.stayGray = StayGray::untilChromeQuits();
        settings.days = {Weekday::saturday, Weekday::sunday};
        break;
    }
    rules.sites.push_back(SiteRule{Uuid::random(), "site" + std::to_string(i) + ".example",
                                   std::nullopt, false, settings, SitePin::followSettings});
  }
  return rules;
}

// Window i shows a page below one of the listed hosts, or every fifth an unlisted one.
std::string hostFor(std::int64_t window, std::int64_t rules, std::int64_t round) {
  if (window % 5 == 4) return "news" + std::to_string(window) + ".unlisted.org";
  return "www.site" + std::to_string((window * 7 + round) % rules) + ".example";
}

void update(benchmark::State& state) {
  const std::int64_t windowCount = state.range(0);
  const std::int64_t ruleCount = state.range(1);
  const RuleSet rules = rulesOf(ruleCount);
  const Calendar calendar = Calendar::make("Europe/Berlin", "de_DE");
  std::vector<BrowserWindow> windows;
  for (std::int64_t i = 0; i < windowCount; ++i) {
    windows.push_back({{"com.google.Chrome", i}, hostFor(i, ruleCount, 0), i % 3 != 0});
  }
  const VisitTracker::Requests requests = {
      {{"com.google.Chrome", 1}, WindowRequest::grayThisWindow}};
  VisitTracker tracker;
  Date now = *calendar.date(10, 0, *calendar.date(2025, 3, 10));
  std::int64_t round = 0;
  for (auto _ : state) {
    // One window in ten switches site at every reading.
    ++round;
    for (std::int64_t i = round % 10; i < windowCount; i += 10) {
      windows[static_cast<std::size_t>(i)].host = hostFor(i, ruleCount, round);
    }
    now += 5;
    benchmark::DoNotOptimize(tracker.update(rules, windows, now, calendar, requests, std::nullopt));
  }
  state.SetComplexityN(windowCount + ruleCount);
}

BENCHMARK(update)
    ->ArgNames({"windows", "rules"})
    ->Args({100, 500})
    ->Args({10, 500})
    ->Args({1000, 500})
    ->Args({100, 50})
    ->Args({100, 5000})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace palewick
