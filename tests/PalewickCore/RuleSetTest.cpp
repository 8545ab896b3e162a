#include "PalewickCore/RuleSet.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <random>
#include <string>

#include "PalewickCore/RuleError.h"

namespace palewick {
namespace {

SiteRule webRule(std::string host) {
  return SiteRule{
      Uuid::random(),         std::move(host), std::nullopt, true, SiteSettings::forNewSites(),
      SitePin::followSettings};
}

SiteRule appRule(std::string bundleID, std::optional<std::string> name) {
  return SiteRule{Uuid::random(), "app:" + bundleID,           std::move(name),
                  true,           SiteSettings::forNewSites(), SitePin::followSettings};
}

std::optional<RuleError> errorOf(const std::function<void()>& action) {
  try {
    action();
    return std::nullopt;
  } catch (const RuleError& error) {
    return error;
  }
}

SiteSettings ownSettings() {
  return SiteSettings{ActiveHours{{9, 0}, {17, 0}},
                      {Weekday::monday},
                      GrayTrigger::afterLimit(20, std::nullopt, CountPeriod::session),
                      StayGray::untilChromeQuits()};
}

TEST(RuleSetTest, FreshRulesAreValidAndStayValidAfterEverySuccessfulChange) {
  RuleSet rules = RuleSet::fresh();
  EXPECT_EQ(rules.schemaVersion, 3);
  EXPECT_EQ(rules.newSiteDefaults, SiteSettings::forNewSites());
  EXPECT_TRUE(rules.sites.empty());
  EXPECT_TRUE(rules.daysOff.empty());
  EXPECT_NO_THROW(rules.validate());

  const SiteRule site = rules.addSite("News.Example.com");
  const SiteRule app = rules.addApp("com.apple.Safari", "Safari");
  rules.updateSettings(site.id, ownSettings());
  rules.setPin(app.id, SitePin::grayThisSite);
  rules.resetToNewSiteDefaults(site.id);
  rules.addDayOff(DayOff{Uuid::random(), "Leap day", 2, 29});
  EXPECT_NO_THROW(rules.validate());
  EXPECT_EQ(rules.sites.size(), 2u);
  EXPECT_EQ(rules.sites[1].pin, SitePin::grayThisSite);
}

TEST(RuleSetTest, AddSiteStoresTheNormalizedHostAndRefusesEverySpellingOfItAgain) {
  RuleSet rules = RuleSet::fresh();
  const SiteRule added = rules.addSite("  HTTPS://Example.COM/news?x=1.. ");
  EXPECT_EQ(added.host, "example.com");
  EXPECT_EQ(added.name, std::nullopt);
  EXPECT_TRUE(added.usesNewSiteDefaults);
  EXPECT_EQ(added.settings, rules.newSiteDefaults);
  EXPECT_EQ(added.pin, SitePin::followSettings);
  EXPECT_EQ(rules.sites.back(), added);

  for (const char* spelling : {"example.com", "EXAMPLE.com.", "http://example.com:80/",
                               "  example.com  ", "me@example.com"}) {
    EXPECT_EQ(errorOf([&] { rules.addSite(spelling); }), RuleError::duplicateHost()) << spelling;
  }
  EXPECT_EQ(rules.addSite("www.example.com").host, "www.example.com");
  EXPECT_EQ(rules.addSite("com").host, "com");
  for (const char* bad : {"", "   ", "a b", "file:///x", "example.org./path"}) {
    EXPECT_EQ(errorOf([&] { rules.addSite(bad); }), RuleError::invalidHost()) << bad;
  }
  EXPECT_EQ(rules.sites.size(), 3u);
  EXPECT_NO_THROW(rules.validate());
}

TEST(RuleSetTest, AddAppTrimsTheNameButNotTheIdentifier) {
  RuleSet rules = RuleSet::fresh();
  EXPECT_EQ(rules.addApp("com.apple.Safari", "\t Safari \n").name, "Safari");
  EXPECT_EQ(errorOf([&] { rules.addApp("com.apple.Safari", "Other"); }), RuleError::duplicateApp());
  EXPECT_EQ(rules.addApp("com.apple.safari", "Lower").host, "app:com.apple.safari");
  EXPECT_EQ(errorOf([&] { rules.addApp("com.example.x", " \u3000 "); }), RuleError::invalidApp());
  EXPECT_EQ(errorOf([&] { rules.addApp(" com.example.x", "X"); }), RuleError::invalidApp());
  EXPECT_EQ(errorOf([&] { rules.addApp("", "X"); }), RuleError::invalidApp());
  EXPECT_EQ(rules.sites.size(), 2u);
}

TEST(RuleSetTest, NewRulesTakeTheirIdFromTheSourceAndDrawAgainWhileItIsTaken) {
  const Uuid first = *Uuid::parse("00000000-0000-4000-8000-000000000001");
  const Uuid second = *Uuid::parse("00000000-0000-4000-8000-000000000002");
  const Uuid third = *Uuid::parse("00000000-0000-4000-8000-000000000003");
  const Uuid dayOff = *Uuid::parse("00000000-0000-4000-8000-0000000000D0");
  // Every id of the set comes round again before a new one.
  std::vector<Uuid> queue{first, first, second, dayOff, second, first, third};
  std::size_t next = 0;
  const UuidSource fixed = [&] { return queue.at(next++); };

  RuleSet rules = RuleSet::fresh();
  rules.addDayOff(DayOff{dayOff, "Leap day", 2, 29});
  EXPECT_EQ(rules.addSite("example.com", fixed).id, first);
  EXPECT_EQ(rules.addApp("com.apple.Safari", "Safari", fixed).id, second);
  EXPECT_EQ(rules.addSite("example.org", fixed).id, third);
  EXPECT_EQ(next, queue.size());
  EXPECT_NO_THROW(rules.validate());
  // A refused rule draws nothing.
  EXPECT_THROW(rules.addSite("example.com", fixed), RuleError);
  EXPECT_EQ(next, queue.size());
}

TEST(RuleSetTest, ValidateReportsTheFirstProblemInItsOrder) {
  RuleSet badDefaults = RuleSet::fresh();
  badDefaults.newSiteDefaults.stayGray = StayGray::forMinutes(0);
  badDefaults.sites = {webRule("NOT NORMAL")};

  RuleSet version2 = badDefaults;
  version2.schemaVersion = 2;
  RuleSet negative = RuleSet::fresh();
  negative.schemaVersion = -7;

  RuleSet badOwnSettings = RuleSet::fresh();
  badOwnSettings.sites = {webRule("a.com")};
  badOwnSettings.sites[0].usesNewSiteDefaults = false;
  badOwnSettings.sites[0].settings.trigger =
      GrayTrigger::afterLimit(std::nullopt, std::nullopt, CountPeriod::hour);

  // Settings kept by a rule on the defaults are never consulted.
  RuleSet staleCopy = RuleSet::fresh();
  staleCopy.sites = {webRule("a.com")};
  staleCopy.sites[0].settings.trigger =
      GrayTrigger::afterLimit(std::nullopt, std::nullopt, CountPeriod::hour);

  const auto withSites = [](std::vector<SiteRule> sites) {
    RuleSet rules = RuleSet::fresh();
    rules.sites = std::move(sites);
    return rules;
  };
  SiteRule namedWeb = webRule("a.com");
  namedWeb.name = "";
  RuleSet badDayOff = RuleSet::fresh();
  badDayOff.daysOff = {DayOff{Uuid::random(), "Fine", 1, 1}, DayOff{Uuid::random(), "Bad", 4, 31}};

  struct Case {
    const char* what;
    RuleSet rules;
    std::optional<RuleError> error;
  };
  const Case cases[] = {
      {"version 2 first", version2, RuleError::invalidSettings("Unsupported rules version 2.")},
      {"negative version", negative, RuleError::invalidSettings("Unsupported rules version -7.")},
      {"defaults before rules", badDefaults,
       RuleError::invalidSettings("Minutes need to be at least 1.")},
      {"upper-case host", withSites({webRule("A.com")}), RuleError::invalidHost()},
      {"host with a scheme", withSites({webRule("https://a.com")}), RuleError::invalidHost()},
      {"trailing full stop", withSites({webRule("a.com.")}), RuleError::invalidHost()},
      {"empty host", withSites({webRule("")}), RuleError::invalidHost()},
      {"web rule with an empty name", withSites({namedWeb}), RuleError::invalidHost()},
      {"app without a name", withSites({appRule("com.x", std::nullopt)}), RuleError::invalidApp()},
      {"app with a blank name", withSites({appRule("com.x", " \n")}), RuleError::invalidApp()},
      {"app key alone", withSites({appRule("", "X")}), RuleError::invalidApp()},
      {"app with a slash", withSites({appRule("com/x", "X")}), RuleError::invalidApp()},
      {"duplicate host", withSites({webRule("a.com"), webRule("b.com"), webRule("a.com")}),
       RuleError::duplicateHost()},
      {"duplicate app", withSites({appRule("com.x", "X"), appRule("com.x", "Y")}),
       RuleError::duplicateApp()},
      {"key error before a later duplicate",
       withSites({webRule("a.com"), webRule("A.com"), webRule("a.com")}), RuleError::invalidHost()},
      {"web host and app key never collide", withSites({webRule("com.x"), appRule("com.x", "X")}),
       std::nullopt},
      {"parent and child domains", withSites({webRule("b.c"), webRule("a.b.c")}), std::nullopt},
      {"bad own settings", badOwnSettings,
       RuleError::invalidSettings("Pick minutes, opens, or both.")},
      {"stale copy of the defaults", staleCopy, std::nullopt},
      {"bad day off", badDayOff, RuleError::invalidSettings("Bad is not a real date.")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(errorOf([&] { c.rules.validate(); }), c.error) << c.what;
  }
}

TEST(RuleSetTest, ValidateJudgesArbitraryRuleSetsWithoutCrashing) {
  std::mt19937_64 random(7);
  const auto anyText = [&] {
    std::string text;
    for (auto length = random() % 12; length > 0; --length) {
      text += static_cast<char>(random() % 3 == 0 ? random() % 256 : 'a' + random() % 26);
    }
    return random() % 4 == 0 ? "app:" + text : text;
  };
  const auto anyInteger = [&]() -> std::int64_t {
    switch (random() % 3) {
      case 0:
        return static_cast<std::int64_t>(random());
      case 1:
        return INT64_MIN;
      default:
        return static_cast<std::int64_t>(random() % 70) - 5;
    }
  };
  const auto anySettings = [&] {
    SiteSettings settings(ActiveHours{{anyInteger(), anyInteger()}, {anyInteger(), anyInteger()}},
                          {},
                          GrayTrigger::afterLimit(anyInteger(), anyInteger(), CountPeriod::session),
                          StayGray::forMinutes(anyInteger()));
    if (random() % 2 == 0) settings.hours.reset();
    return settings;
  };
  for (int round = 0; round < 2000; ++round) {
    RuleSet rules = RuleSet::fresh();
    if (round % 50 == 0) rules.schemaVersion = anyInteger();
    if (round % 3 == 0) rules.newSiteDefaults = anySettings();
    for (auto count = random() % 4; count > 0; --count) {
      std::optional<std::string> name;
      if (random() % 2 == 0) name = anyText();
      rules.sites.emplace_back(Uuid::random(), anyText(), name, random() % 2 == 0, anySettings(),
                               SitePin::followSettings);
    }
    if (round % 2 == 0) {
      rules.daysOff.emplace_back(Uuid::random(), anyText(), anyInteger(), anyInteger(),
                                 anyInteger());
    }
    try {
      rules.validate();
    } catch (const RuleError&) {
    }
  }
}

TEST(RuleSetTest, AppRulesReadSessionCountsPerDayAndStayUntilLeaveButStoreThemUnchanged) {
  RuleSet rules = RuleSet::fresh();
  const SiteRule app = rules.addApp("com.example.Game", "Game");
  const SiteRule web = rules.addSite("a.com");
  rules.updateSettings(app.id, ownSettings());
  rules.updateSettings(web.id, ownSettings());

  EXPECT_EQ(rules.sites[0].settings, ownSettings());
  const SiteSettings appView = rules.effectiveSettings(rules.sites[0]);
  EXPECT_EQ(appView.trigger, GrayTrigger::afterLimit(20, std::nullopt, CountPeriod::day));
  EXPECT_EQ(appView.stayGray, StayGray::untilLeave());
  EXPECT_EQ(appView.hours, ownSettings().hours);
  EXPECT_EQ(appView.days, ownSettings().days);
  EXPECT_EQ(rules.effectiveSettings(rules.sites[1]), ownSettings());

  // The defaults reach an app rule with the same adjustments.
  rules.newSiteDefaults = ownSettings();
  rules.resetToNewSiteDefaults(app.id);
  EXPECT_EQ(rules.effectiveSettings(rules.sites[0]), appView);
}

TEST(RuleSetTest, FailedChangesLeaveTheRulesAsTheyWere) {
  RuleSet rules = RuleSet::fresh();
  const SiteRule site = rules.addSite("a.com");
  const RuleSet before = rules;
  SiteSettings bad = ownSettings();
  bad.hours = ActiveHours{{24, 0}, {1, 0}};

  EXPECT_EQ(errorOf([&] { rules.updateSettings(Uuid::random(), bad); }), RuleError::unknownSite());
  EXPECT_EQ(errorOf([&] { rules.updateSettings(site.id, bad); }),
            RuleError::invalidSettings("Use an hour from 0 to 23 and a minute from 0 to 59."));
  EXPECT_EQ(errorOf([&] { rules.setPin(Uuid::random(), SitePin::showInColor); }),
            RuleError::unknownSite());
  EXPECT_EQ(errorOf([&] { rules.resetToNewSiteDefaults(Uuid::random()); }),
            RuleError::unknownSite());
  EXPECT_EQ(errorOf([&] {
              rules.addDayOff(DayOff{Uuid::random(), "X", 2, 30});
            }),
            RuleError::invalidSettings("X is not a real date."));
  rules.removeSite(Uuid::random());
  rules.removeDayOff(Uuid::random());
  EXPECT_EQ(rules, before);
}

TEST(RuleSetTest, RemoveTakesEveryElementWithTheIdAndKeepsTheOrder) {
  RuleSet rules = RuleSet::fresh();
  const SiteRule a = rules.addSite("a.com");
  const SiteRule b = rules.addSite("b.com");
  rules.sites.push_back(a);  // a twice, only possible in a set that fails validation
  const SiteRule c = rules.addSite("c.com");
  rules.removeSite(a.id);
  rules.removeSite(a.id);
  ASSERT_EQ(rules.sites.size(), 2u);
  EXPECT_EQ(rules.sites[0].id, b.id);
  EXPECT_EQ(rules.sites[1].id, c.id);

  const DayOff first{Uuid::random(), "One", 1, 1};
  const DayOff second{Uuid::random(), "Two", 2, 2};
  rules.addDayOff(first);
  rules.addDayOff(second);
  rules.removeDayOff(first.id);
  EXPECT_EQ(rules.daysOff, std::vector<DayOff>{second});
}

TEST(RuleSetTest, SavingSnapshotWritesTheDefaultsInForceIntoRulesOnTheDefaults) {
  RuleSet rules = RuleSet::fresh();
  const SiteRule onDefaults = rules.addSite("a.com");
  const SiteRule own = rules.addSite("b.com");
  rules.updateSettings(own.id, ownSettings());
  rules.newSiteDefaults.trigger = GrayTrigger::rightAway();

  const RuleSet snapshot = rules.savingSnapshot();
  EXPECT_EQ(snapshot.sites[0].settings, rules.newSiteDefaults);
  EXPECT_EQ(snapshot.sites[1].settings, ownSettings());
  EXPECT_EQ(rules.sites[0].settings, SiteSettings::forNewSites());  // the original is unchanged
  RuleSet expected = rules;
  expected.sites[0].settings = rules.newSiteDefaults;
  EXPECT_EQ(snapshot, expected);
  (void)onDefaults;
}

TEST(RuleSetTest, SharedDaysOffMatchTheirMonthAndDayAndTheirYearWhenGiven) {
  const Calendar berlin = Calendar::make("Europe/Berlin", "en_US_POSIX");
  RuleSet rules = RuleSet::fresh();
  rules.daysOff = {DayOff{Uuid::random(), "Leap", 2, 29},
                   DayOff{Uuid::random(), "Once", 12, 24, 2025}};
  const auto on = [&](long year, long month, long day) {
    return rules.isSharedDayOff(*berlin.date(year, month, day) + 3600, berlin);
  };
  EXPECT_TRUE(on(2024, 2, 29));
  EXPECT_TRUE(on(2028, 2, 29));
  EXPECT_FALSE(on(2024, 2, 28));
  EXPECT_TRUE(on(2025, 12, 24));
  EXPECT_FALSE(on(2026, 12, 24));
  EXPECT_FALSE(RuleSet::fresh().isSharedDayOff(*berlin.date(2025, 12, 24), berlin));

  // Half past midnight of 24 December in Berlin is still 23 December in UTC.
  const Date earlyInBerlin = *berlin.date(2025, 12, 24) + 1800;
  EXPECT_FALSE(rules.isSharedDayOff(earlyInBerlin, Calendar::make("UTC", "en_US_POSIX")));
}

class RuleSetLookupTest : public ::testing::Test {
 protected:
  RuleSetLookupTest() {
    rules.sites = {webRule("b.c"), webRule("a.b.c"), appRule("com.apple.Safari", "Safari"),
                   webRule("b.c"), webRule("c.d")};
    rules.sites[3].pin = SitePin::grayThisSite;  // a later duplicate never wins
  }

  std::optional<std::string> hostFound(std::string_view key) const {
    const auto rule = rules.site(key);
    if (!rule) return std::nullopt;
    EXPECT_EQ(rule->pin, SitePin::followSettings) << key;
    return rule->host;
  }

  RuleSet rules = RuleSet::fresh();
};

TEST_F(RuleSetLookupTest, SiteFindsTheLongestCoveringHostAndAppKeysOnlyExactly) {
  struct Case {
    const char* key;
    std::optional<std::string> host;
  };
  const Case cases[] = {
      {"x.a.b.c", "a.b.c"},
      {"https://X.A.B.C/path", "a.b.c"},
      {"b.c", "b.c"},
      {"z.b.c", "b.c"},
      {"ab.c", std::nullopt},
      {"c", std::nullopt},
      {"www.c.d", "c.d"},
      {"app:com.apple.Safari", "app:com.apple.Safari"},
      {"app:com.apple.safari", std::nullopt},
      {"app:apple.Safari", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hostFound(c.key), c.host) << c.key;
  }
  EXPECT_EQ(rules.app("com.apple.Safari")->name, "Safari");
  EXPECT_EQ(rules.app("com.apple.Safari "), std::nullopt);
  EXPECT_EQ(rules.app(""), std::nullopt);
}

TEST_F(RuleSetLookupTest, ARuleForOneLabelCoversEveryHostEndingInThatLabel) {
  rules.sites.push_back(webRule("d"));
  EXPECT_EQ(hostFound("x.y.d"), "d");
  EXPECT_EQ(hostFound("x.c.d"), "c.d");
  EXPECT_EQ(hostFound("xd"), std::nullopt);
}

TEST_F(RuleSetLookupTest, DisplayNameShowsTheAppsNameElseTheKey) {
  EXPECT_EQ(rules.displayName("app:com.apple.Safari"), "Safari");
  EXPECT_EQ(rules.displayName("app:org.unlisted"), "org.unlisted");
  EXPECT_EQ(rules.displayName("a.b.c"), "a.b.c");
  EXPECT_EQ(rules.displayName("unlisted.org"), "unlisted.org");
  EXPECT_EQ(rules.displayName("app:"), "");
}

}  // namespace
}  // namespace palewick
