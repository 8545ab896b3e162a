// The wording of a whole rule list as the settings window shows it: the summary of each of 200
// rules with their own days, hours, limits and pins, in one calendar that lives across them.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <string>

#include "PalewickCore/RuleSet.h"
#include "Platform/Calendar.h"
#include "Platform/Uuid.h"

namespace palewick {
namespace {

constexpr int ruleCount = 200;

RuleSet rules() {
  RuleSet rules = RuleSet::fresh();
  const WeekdaySet daySets[] = {
      weekdayAll(),
      {Weekday::monday, Weekday::wednesday, Weekday::friday},
      {Weekday::monday, Weekday::tuesday, Weekday::wednesday, Weekday::thursday, Weekday::friday,
       Weekday::saturday},
      {Weekday::sunday, Weekday::tuesday},
      {Weekday::saturday, Weekday::sunday},
  };
  for (int i = 0; i < ruleCount; ++i) {
    SiteSettings settings = SiteSettings::forNewSites();
    settings.days = daySets[i % 5];
    if (i % 2 == 0) settings.hours = ActiveHours{{8, 30}, {17 + i % 5, 0}};
    if (i % 3 == 0) settings.trigger = GrayTrigger::afterLimit(i % 60 + 1, 3, CountPeriod::day);
    if (i % 7 == 0) settings.stayGray = StayGray::forMinutes(i % 9 + 1);
    rules.sites.push_back(SiteRule{Uuid::random(), "site" + std::to_string(i) + ".example",
                                   std::nullopt, false, settings,
                                   i % 11 == 0 ? SitePin::grayThisSite : SitePin::followSettings});
  }
  return rules;
}

void ruleSummaries(benchmark::State& state) {
  const RuleSet ruleSet = rules();
  const Calendar calendar = Calendar::make("America/New_York", "en_US");
  const Date now = *calendar.date(9, 0, *calendar.date(2025, 3, 10));
  for (auto _ : state) {
    for (const SiteRule& rule : ruleSet.sites) {
      benchmark::DoNotOptimize(ruleSet.summary(rule, now, calendar));
    }
  }
  state.counters["rules"] = ruleCount;
}

BENCHMARK(ruleSummaries)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace palewick
