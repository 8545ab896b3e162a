#include "PalewickCore/RuleSetV1.h"

#include <gtest/gtest.h>

#include <string>

namespace palewick {
namespace {

RuleSetV1::Settings oldSettings(RuleSetV1::When::Kind kind, std::int64_t minutes,
                                std::optional<std::int64_t> opens) {
  RuleSetV1::Settings settings;
  settings.when.kind = kind;
  settings.when.minutes = minutes;
  settings.days = {Weekday::monday};
  settings.opensInColorPerHour = opens;
  return settings;
}

RuleSetV1::Converted convertDefaults(const RuleSetV1::Settings& defaults) {
  RuleSetV1 old;
  old.newSiteDefaults = defaults;
  return old.converted();
}

TEST(RuleSetV1Test, EachOldChoiceBecomesItsTriggerAndStay) {
  using Kind = RuleSetV1::When::Kind;
  const auto opens = [](std::int64_t count) {
    return GrayTrigger::afterLimit(std::nullopt, count, CountPeriod::hour);
  };
  struct Case {
    const char* what;
    RuleSetV1::Settings old;
    GrayTrigger trigger;
    StayGray stay;
    bool noted;
  };
  const Case cases[] = {
      {"gray for minutes with opens", oldSettings(Kind::grayForMinutes, 20, 3),
       GrayTrigger::rightAway(), StayGray::forMinutes(20), true},
      {"gray for minutes without opens", oldSettings(Kind::grayForMinutes, 20, std::nullopt),
       GrayTrigger::rightAway(), StayGray::forMinutes(20), false},
      {"gray for minutes with 0 opens", oldSettings(Kind::grayForMinutes, 20, 0),
       GrayTrigger::rightAway(), StayGray::forMinutes(20), false},
      {"whenever open with opens", oldSettings(Kind::wheneverOpen, 0, 5), opens(5),
       StayGray::untilLeave(), false},
      {"whenever open without opens", oldSettings(Kind::wheneverOpen, 0, std::nullopt),
       GrayTrigger::rightAway(), StayGray::untilLeave(), false},
      {"whenever open with 0 opens", oldSettings(Kind::wheneverOpen, 0, 0),
       GrayTrigger::rightAway(), StayGray::untilLeave(), false},
      {"whenever open with negative opens", oldSettings(Kind::wheneverOpen, 0, -1),
       GrayTrigger::rightAway(), StayGray::untilLeave(), false},
      {"color then gray without opens", oldSettings(Kind::colorThenGray, 15, std::nullopt),
       GrayTrigger::afterLimit(15, std::nullopt, CountPeriod::hour), StayGray::untilLeave(), false},
      {"color then gray with 0 opens", oldSettings(Kind::colorThenGray, 15, 0),
       GrayTrigger::rightAway(), StayGray::untilLeave(), false},
      {"color then gray with -2 opens", oldSettings(Kind::colorThenGray, 15, -2),
       GrayTrigger::afterLimit(15, std::nullopt, CountPeriod::hour), StayGray::untilLeave(), false},
      {"color then gray with opens", oldSettings(Kind::colorThenGray, 15, 4),
       GrayTrigger::afterLimit(15, 4, CountPeriod::hour), StayGray::untilLeave(), false},
      {"until the browser quits", oldSettings(Kind::untilBrowserQuits, 0, 2), opens(2),
       StayGray::untilChromeQuits(), false},
  };
  for (const auto& c : cases) {
    const auto result = convertDefaults(c.old);
    const SiteSettings& settings = result.rules.newSiteDefaults;
    EXPECT_EQ(settings.trigger, c.trigger) << c.what;
    EXPECT_EQ(settings.stayGray, c.stay) << c.what;
    EXPECT_EQ(settings.hours, std::nullopt) << c.what;
    EXPECT_EQ(settings.days, WeekdaySet{Weekday::monday}) << c.what;
    EXPECT_EQ(result.notes.size(), c.noted ? 1u : 0u) << c.what;
  }
}

TEST(RuleSetV1Test, DuringHoursKeepsItsSpanAsTheActiveHours) {
  RuleSetV1::Settings old = oldSettings(RuleSetV1::When::Kind::duringHours, 0, std::nullopt);
  old.when.start = {22, 0};
  old.when.end = {6, 30};
  const SiteSettings settings = convertDefaults(old).rules.newSiteDefaults;
  EXPECT_EQ(settings.hours, (ActiveHours{{22, 0}, {6, 30}}));
  EXPECT_EQ(settings.trigger, GrayTrigger::rightAway());
  EXPECT_EQ(settings.stayGray, StayGray::untilLeave());
}

TEST(RuleSetV1Test, SitesKeepTheirIdentityPinAndOrderAndNotesNameTheirOwner) {
  RuleSetV1 old;
  old.newSiteDefaults = oldSettings(RuleSetV1::When::Kind::grayForMinutes, 20, 3);
  old.newSiteDefaults.pin = SitePin::grayThisSite;  // defaults have no pin: dropped
  RuleSetV1::Site onDefaults{Uuid::random(), "a.example", true,
                             oldSettings(RuleSetV1::When::Kind::grayForMinutes, 5, 2)};
  onDefaults.settings.pin = SitePin::showInColor;
  RuleSetV1::Site own{Uuid::random(), "B.example", false,
                      oldSettings(RuleSetV1::When::Kind::grayForMinutes, 10, 4)};
  old.sites = {onDefaults, own};
  old.daysOff = {DayOff(Uuid::random(), "Holiday", 5, 1)};

  const auto result = old.converted();
  EXPECT_EQ(result.rules.schemaVersion, 3);
  ASSERT_EQ(result.rules.sites.size(), 2u);
  const SiteRule& first = result.rules.sites[0];
  EXPECT_EQ(first, SiteRule(onDefaults.id, "a.example", std::nullopt, true,
                            result.rules.newSiteDefaults, SitePin::showInColor));
  const SiteRule& second = result.rules.sites[1];
  EXPECT_EQ(second.id, own.id);
  EXPECT_EQ(second.host, "B.example");  // carried over as it is; validation judges it
  EXPECT_FALSE(second.usesNewSiteDefaults);
  EXPECT_EQ(second.settings.stayGray, StayGray::forMinutes(10));
  EXPECT_EQ(result.rules.daysOff, old.daysOff);
  EXPECT_EQ(result.notes,
            (std::vector<std::string>{
                "Defaults for new sites: kept gray for 20 minutes; its limit of 3 opens an hour "
                "could not be carried over.",
                "B.example: kept gray for 10 minutes; its limit of 4 opens an hour could not be "
                "carried over."}));
}

TEST(RuleSetV1Test, ReadingIgnoresUnusedMembersAndRefusesMissingOrUnknownOnes) {
  const auto read = [](const std::string& when, const std::string& extra = "") {
    return RuleSetV1::fromJson(json::parse(
        R"({"daysOff": [], "sites": [], "newSiteDefaults": {"days": ["friday", "monday",
        "friday"], "pin": "followSettings", "when": )" +
        when + "}" + extra + "}"));
  };
  const RuleSetV1 old = read(R"({"kind": "wheneverOpen", "minutes": "ignored"})",
                             R"(, "schemaVersion": 1, "extra": [1, 2])");
  EXPECT_EQ(old.newSiteDefaults.days, (WeekdaySet{Weekday::monday, Weekday::friday}));
  EXPECT_EQ(old.newSiteDefaults.opensInColorPerHour, std::nullopt);
  EXPECT_TRUE(old.sites.empty());

  for (const char* when : {R"({"kind": "sometimes"})", R"({"kind": "grayForMinutes"})",
                           R"({"kind": "duringHours", "start": {"hour": 1, "minute": 0}})",
                           R"({"kind": "colorThenGray", "minutes": "5"})", R"({})", R"("x")"}) {
    EXPECT_THROW(read(when), json::JsonError) << when;
  }
  EXPECT_THROW(RuleSetV1::fromJson(json::parse(R"({"sites": [], "daysOff": []})")),
               json::JsonError);
}

}  // namespace
}  // namespace palewick
