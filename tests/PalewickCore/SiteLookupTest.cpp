#include "PalewickCore/SiteLookup.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "PalewickCore/RuleSet.h"

namespace palewick {
namespace {

SiteRule rule(std::string host) {
  return SiteRule{
      Uuid::random(),         std::move(host), std::nullopt, true, SiteSettings::forNewSites(),
      SitePin::followSettings};
}

std::optional<Uuid> idOf(const std::optional<SiteRule>& found) {
  if (!found) return std::nullopt;
  return found->id;
}

// Hosts drawn from few labels, so that rules cover each other, repeat, and miss by a letter.
std::string randomHost(std::mt19937& random, int maxLabels) {
  static const char* const labels[] = {"a", "b", "c", "ab", "ba", "www", "xn--bcher-kva", "ü"};
  std::uniform_int_distribution<int> count(1, maxLabels);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(labels) - 1);
  std::string host;
  for (int i = count(random); i > 0; --i) {
    if (!host.empty()) host += '.';
    host += labels[pick(random)];
  }
  return host;
}

TEST(SiteLookupTest, GivesTheSameRuleAsTheRuleSetForEveryKey) {
  std::mt19937 random(20251218);
  for (int round = 0; round < 200; ++round) {
    RuleSet rules = RuleSet::fresh();
    std::uniform_int_distribution<int> size(0, 12);
    for (int i = size(random); i > 0; --i) {
      rules.sites.push_back(
          rule(random() % 5 == 0 ? "app:" + randomHost(random, 2) : randomHost(random, 3)));
    }
    const SiteLookup lookup(rules.sites);
    for (int query = 0; query < 30; ++query) {
      std::string key = randomHost(random, 5);
      if (query % 7 == 0) key = "app:" + key;
      if (query % 5 == 0) key = "https://User@" + key + ":8080/x";
      if (query % 11 == 0) key = key + "..";
      EXPECT_EQ(idOf(lookup.site(key)), idOf(rules.site(key))) << key;
    }
  }
}

TEST(SiteLookupTest, TheFirstRuleOfAHostWins) {
  std::vector<SiteRule> rules = {rule("b.c"), rule("a.b.c"), rule("b.c"), rule("app:x"),
                                 rule("app:x")};
  const SiteLookup lookup(rules);
  EXPECT_EQ(idOf(lookup.site("z.b.c")), rules[0].id);
  EXPECT_EQ(idOf(lookup.site("q.a.b.c")), rules[1].id);
  EXPECT_EQ(idOf(lookup.site("app:x")), rules[3].id);
  EXPECT_EQ(lookup.site("app:X"), std::nullopt);
  EXPECT_EQ(lookup.site("c"), std::nullopt);
  EXPECT_EQ(lookup.site(" "), std::nullopt);
  EXPECT_EQ(lookup.find("b.c"), lookup.find("x.b.c"));
}

}  // namespace
}  // namespace palewick
