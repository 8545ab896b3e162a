// Resolving the host of one sensed window to its rule over 1,000 listed sites: the map form
// the tracker uses every reading against the linear form the user interface uses.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "PalewickCore/RuleSet.h"
#include "PalewickCore/SiteLookup.h"

namespace palewick {
namespace {

RuleSet thousandRules() {
  RuleSet rules = RuleSet::fresh();
  for (int i = 0; i < 1000; ++i) {
    if (i % 10 == 0) {
      rules.addApp("com.example.app" + std::to_string(i), "App " + std::to_string(i));
    } else {
      rules.addSite("site" + std::to_string(i) + (i % 3 == 0 ? ".co.uk" : ".com"));
    }
  }
  return rules;
}

// What browsers report: deep addresses of listed sites, and addresses no rule covers.
const std::vector<std::string>& addresses() {
  static const std::vector<std::string> list = {
      "https://www.news.site999.com/articles/2025/12/18?ref=home",
      "https://mail.site3.co.uk/inbox",
      "https://site501.com/",
      "https://unlisted.example.org/path/to/page",
      "https://a.b.c.d.e.unlisted.net/",
      "app:com.example.app500",
  };
  return list;
}

void bmSiteLookup(benchmark::State& state) {
  const RuleSet rules = thousandRules();
  for (auto _ : state) {
    // The tracker builds one lookup per reading; its cost is counted too.
    const SiteLookup lookup(rules.sites);
    for (const std::string& address : addresses()) {
      benchmark::DoNotOptimize(lookup.find(address));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(addresses().size()));
}
BENCHMARK(bmSiteLookup)->Name("SiteLookup build + 6 lookups");

void bmSiteLookupLookupsOnly(benchmark::State& state) {
  const RuleSet rules = thousandRules();
  const SiteLookup lookup(rules.sites);
  for (auto _ : state) {
    for (const std::string& address : addresses()) {
      benchmark::DoNotOptimize(lookup.site(address));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(addresses().size()));
}
BENCHMARK(bmSiteLookupLookupsOnly)->Name("SiteLookup.site(matchingHost:) x6");

void bmRuleSetSite(benchmark::State& state) {
  const RuleSet rules = thousandRules();
  for (auto _ : state) {
    for (const std::string& address : addresses()) {
      benchmark::DoNotOptimize(rules.site(address));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(addresses().size()));
}
BENCHMARK(bmRuleSetSite)->Name("RuleSet.site(matchingHost:) x6");

}  // namespace
}  // namespace palewick
