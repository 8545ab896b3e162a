#include "PalewickApp/BrowserCatalog.h"

#include <gtest/gtest.h>

#include <ostream>
#include <unordered_set>
#include <vector>

#include "Platform/Sim/SimDesktop.h"

namespace palewick {

// A failing comparison names the row.
void PrintTo(const Browser& b, std::ostream* out) {
  *out << b.bundleID << " \"" << b.name << "\" "
       << (b.dialect == Browser::Dialect::safari ? "safari" : "chromium")
       << (b.isTested ? " tested" : "");
}

namespace {

TEST(BrowserCatalogTest, HoldsTheTenBrowsersInOrderWithUniqueIdentifiers) {
  using Dialect = Browser::Dialect;
  const std::vector<Browser> expected{
      {"com.google.Chrome", "Google Chrome", Dialect::chromium, true},
      {"com.google.Chrome.beta", "Google Chrome Beta", Dialect::chromium, false},
      {"com.google.Chrome.dev", "Google Chrome Dev", Dialect::chromium, false},
      {"com.google.Chrome.canary", "Google Chrome Canary", Dialect::chromium, false},
      {"org.chromium.Chromium", "Chromium", Dialect::chromium, false},
      {"com.microsoft.edgemac", "Microsoft Edge", Dialect::chromium, false},
      {"com.brave.Browser", "Brave", Dialect::chromium, false},
      {"com.vivaldi.Vivaldi", "Vivaldi", Dialect::chromium, false},
      {"com.apple.Safari", "Safari", Dialect::safari, true},
      {"com.apple.SafariTechnologyPreview", "Safari Technology Preview", Dialect::safari, false},
  };
  const auto browsers = BrowserCatalog::browsers();
  EXPECT_EQ(std::vector<Browser>(browsers.begin(), browsers.end()), expected);
  std::unordered_set<std::string> identifiers;
  for (const auto& browser : browsers) identifiers.insert(browser.bundleID);
  EXPECT_EQ(identifiers.size(), browsers.size());
}

TEST(BrowserCatalogTest, LooksUpRowsByExactIdentifier) {
  struct Case {
    const char* bundleID;
    std::optional<Browser> row;
  };
  const Case cases[] = {
      {"com.apple.Safari", Browser{"com.apple.Safari", "Safari", Browser::Dialect::safari, true}},
      {"com.apple.SafariTechnologyPreview",
       Browser{"com.apple.SafariTechnologyPreview", "Safari Technology Preview",
               Browser::Dialect::safari, false}},
      {"com.google.Chrome.beta",
       Browser{"com.google.Chrome.beta", "Google Chrome Beta", Browser::Dialect::chromium, false}},
      {"com.google.chrome", std::nullopt},
      {"", std::nullopt},
      {"com.example.Unknown", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BrowserCatalog::browser(c.bundleID), c.row) << c.bundleID;
  }
}

TEST(BrowserCatalogTest, ValuesDifferingOnlyInTheTestedFlagAreNotEqual) {
  Browser chrome = *BrowserCatalog::browser("com.google.Chrome");
  Browser untested = chrome;
  untested.isTested = false;
  EXPECT_NE(chrome, untested);
  EXPECT_EQ(std::unordered_set<Browser>({chrome, untested, chrome}).size(), 2u);
}

TEST(BrowserCatalogTest, RunningInstanceIsTheLiveOneLaunchedEarliest) {
  struct Instance {
    std::optional<double> launchedSecondsAgo;
    bool terminated = false;
  };
  struct Case {
    const char* what;
    std::vector<Instance> listed;  // in listing order
    std::optional<std::size_t> expected;
  };
  const Case cases[] = {
      {"none runs", {}, std::nullopt},
      {"the earlier launched, listed second", {{60}, {600}}, 1},
      {"the earlier launched, listed first", {{600}, {60}}, 0},
      {"a date beats no date", {{std::nullopt}, {60}}, 1},
      {"without dates the first listed", {{std::nullopt}, {std::nullopt}}, 0},
      {"equal dates the first listed", {{60}, {60}}, 0},
      {"a terminated older one is passed over", {{600, true}, {60}}, 1},
      {"every instance terminated", {{600, true}, {60, true}}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SimDesktop desktop;
    desktop.start(Date(100'000), 0, "UTC");
    std::vector<RunningApp> launched;
    for (const auto& instance : c.listed) {
      SimDesktop::Launch launch;
      launch.bundleIdentifier = "com.google.Chrome";
      launch.launchedSecondsAgo = instance.launchedSecondsAgo;
      launched.push_back(desktop.launch(launch));
      if (instance.terminated) desktop.quit(launched.back()->processIdentifier(), 10);
    }
    SimDesktop::Launch other;
    other.bundleIdentifier = "com.apple.Safari";
    other.launchedSecondsAgo = 9999;
    desktop.launch(other);
    const auto found =
        BrowserCatalog::browser("com.google.Chrome")->runningInstance(desktop.workspace());
    if (c.expected) {
      EXPECT_EQ(found, launched[*c.expected]);
    } else {
      EXPECT_EQ(found, nullptr);
    }
  }
}

}  // namespace
}  // namespace palewick
