#include "PalewickCore/SiteLookup.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "PalewickCore/RuleSet.h"

// Every allocation of this test program is counted, so that a test can tell whether a stretch
// of code allocated. Not under AddressSanitizer, whose own allocator must see every one.
#if defined(__SANITIZE_ADDRESS__)
#define PALEWICK_COUNTS_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PALEWICK_COUNTS_ALLOCATIONS 0
#endif
#endif
#ifndef PALEWICK_COUNTS_ALLOCATIONS
#define PALEWICK_COUNTS_ALLOCATIONS 1
#endif

namespace {
std::atomic<long> allocationCount{0};
}  // namespace

#if PALEWICK_COUNTS_ALLOCATIONS
void* operator new(std::size_t size) {
  ++allocationCount;
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
#endif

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
  static const char* const labels[] = {"a",   "b", "c", "ab", "ba", "www", "xn--bcher-kva",
                                       "com", "ü"};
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
  // A host of 200,001 labels: trying every part of it after a full stop would take time
  // quadratic in its length.
  std::string longAddress = "https://";
  for (int i = 0; i < 200000; ++i) longAddress += "a.";
  longAddress += "com/";
  std::mt19937 random(20251218);
  for (int round = 0; round < 200; ++round) {
    RuleSet rules = RuleSet::fresh();
    std::uniform_int_distribution<int> size(0, 12);
    for (int i = size(random); i > 0; --i) {
      rules.sites.push_back(
          rule(random() % 5 == 0 ? "app:" + randomHost(random, 2) : randomHost(random, 3)));
    }
    // Now and then a rule that covers the long host from a few labels up.
    if (round % 20 == 0) rules.sites.push_back(rule("a.a.com"));
    const SiteLookup lookup(rules.sites);
    for (int query = 0; query < 30; ++query) {
      std::string key = randomHost(random, 5);
      if (query % 7 == 0) key = "app:" + key;
      if (query % 5 == 0) key = "https://User@" + key + ":8080/x";
      if (query % 11 == 0) key = key + "..";
      EXPECT_EQ(idOf(lookup.site(key)), idOf(rules.site(key))) << key;
    }
    if (round % 10 == 0) {
      EXPECT_EQ(idOf(lookup.site(longAddress)), idOf(rules.site(longAddress)));
    }
  }
}

// The lookup answers from the rules it was built from, whatever becomes of the list.
TEST(SiteLookupTest, NoChangeToTheRuleListAfterBuildingChangesAnAnswer) {
  const std::vector<std::string> queries = {"b.c", "x.a.b.c", "z.b.c", "app:x", "d.e", "c", ""};
  const std::vector<std::pair<const char*, void (*)(RuleSet&)>> changes = {
      {"rule added", [](RuleSet& rules) { rules.sites.push_back(rule("x.a.b.c")); }},
      {"rule removed", [](RuleSet& rules) { rules.sites.erase(rules.sites.begin()); }},
      {"host changed", [](RuleSet& rules) { rules.sites[1].host = "d.e"; }},
      {"list emptied and grown",
       [](RuleSet& rules) {
         rules.sites.clear();
         for (int i = 0; i < 100; ++i) rules.sites.push_back(rule("b.c"));
       }},
      {"rule set moved away", [](RuleSet& rules) { RuleSet gone = std::move(rules); }},
      {"rule set replaced by a copy", [](RuleSet& rules) { rules = RuleSet(RuleSet::fresh()); }},
  };
  for (const auto& [change, apply] : changes) {
    auto rules = std::make_unique<RuleSet>(RuleSet::fresh());
    rules->sites = {rule("b.c"), rule("a.b.c"), rule("app:x")};
    const RuleSet before = *rules;
    std::optional<SiteLookup> built(std::in_place, rules->sites);
    const SiteLookup copy = *built;
    apply(*rules);
    const SiteLookup moved = std::move(*built);
    rules.reset();
    for (const std::string& query : queries) {
      for (const SiteLookup* lookup : {&std::as_const(*built), &copy, &moved}) {
        EXPECT_EQ(lookup->site(query), before.site(query)) << change << ": " << query;
      }
    }
    const SiteRule* found = copy.find("x.a.b.c");
    built.reset();
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(*found, before.sites[1]) << change;
    EXPECT_TRUE(moved.hasKeysOf(before.sites)) << change;
  }
}

// Hosts the tracker passes are normalized already; resolving them allocates nothing, not even
// for hosts too long to be stored inside a text.
TEST(SiteLookupTest, NormalizedHostsAndPlainAddressesAreResolvedWithoutAllocating) {
  if (!PALEWICK_COUNTS_ALLOCATIONS) GTEST_SKIP() << "allocations are not counted here";
  const std::vector<SiteRule> rules = {rule("b.c"), rule("news.example.org"), rule("app:x")};
  const SiteLookup lookup(rules);
  const std::string texts[] = {
      "www.news.example.org",
      "www.news.example.org..",
      "https://mail.b.c/inbox?folder=all",
      "unlisted.example.net",
      "app:x",
  };
  std::optional<std::size_t> found[std::size(texts)];
  const long before = allocationCount;
  for (std::size_t i = 0; i < std::size(texts); ++i) found[i] = lookup.position(texts[i]);
  const long allocations = allocationCount - before;
  EXPECT_EQ(allocations, 0);
  const std::optional<std::size_t> expected[] = {1, 1, 0, std::nullopt, 2};
  for (std::size_t i = 0; i < std::size(texts); ++i) EXPECT_EQ(found[i], expected[i]) << texts[i];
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
