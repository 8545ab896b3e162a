#include "PalewickCore/SiteSettings.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "PalewickCore/RuleError.h"
#include "PalewickCore/SitePin.h"

namespace palewick {
namespace {

std::optional<std::string> validationMessage(const SiteSettings& settings) {
  try {
    settings.validate();
    return std::nullopt;
  } catch (const RuleError& error) {
    EXPECT_EQ(error.kind(), RuleError::Kind::invalidSettings);
    return error.sentence();
  }
}

SiteSettings withHours(ClockTime start, ClockTime end) {
  SiteSettings settings = SiteSettings::forNewSites();
  settings.hours = ActiveHours{start, end};
  return settings;
}

SiteSettings with(GrayTrigger trigger, StayGray stay = StayGray::untilLeave()) {
  return SiteSettings{std::nullopt, weekdayAll(), trigger, stay};
}

constexpr const char* hoursMessage = "Use an hour from 0 to 23 and a minute from 0 to 59.";
constexpr const char* minutesMessage = "Minutes need to be at least 1.";

TEST(SiteSettingsTest, ValidateReportsTheFirstFailingCheckWordForWord) {
  struct Case {
    const char* what;
    SiteSettings settings;
    std::optional<std::string> message;
  };
  const auto afterLimit = [](std::optional<std::int64_t> minutes, std::optional<std::int64_t> opens,
                             CountPeriod per) {
    return GrayTrigger::afterLimit(minutes, opens, per);
  };
  const Case cases[] = {
      {"the defaults", SiteSettings::forNewSites(), std::nullopt},
      {"23:59 to 00:00", withHours({23, 59}, {0, 0}), std::nullopt},
      {"equal start and end", withHours({8, 0}, {8, 0}), std::nullopt},
      {"hour 24", withHours({24, 0}, {1, 0}), hoursMessage},
      {"end minute 60", withHours({1, 0}, {2, 60}), hoursMessage},
      {"start minute -1", withHours({1, -1}, {2, 0}), hoursMessage},
      {"end hour -1", withHours({1, 0}, {-1, 0}), hoursMessage},
      {"bad hours before a bad trigger",
       SiteSettings{ActiveHours{{25, 0}, {1, 0}},
                    {},
                    afterLimit(std::nullopt, std::nullopt, CountPeriod::day),
                    StayGray::forMinutes(0)},
       hoursMessage},
      {"no limit per hour", with(afterLimit(std::nullopt, std::nullopt, CountPeriod::hour)),
       "Pick minutes, opens, or both."},
      {"no limit per session", with(afterLimit(std::nullopt, std::nullopt, CountPeriod::session)),
       "Pick minutes, opens, or both."},
      {"minutes 0 and opens 0", with(afterLimit(0, 0, CountPeriod::hour)), minutesMessage},
      {"opens 0 alone", with(afterLimit(std::nullopt, 0, CountPeriod::hour)),
       "Opens need to be at least 1."},
      {"minutes -5 alone", with(afterLimit(-5, std::nullopt, CountPeriod::day)), minutesMessage},
      {"bad trigger before a bad stay",
       with(afterLimit(std::nullopt, 0, CountPeriod::day), StayGray::forMinutes(0)),
       "Opens need to be at least 1."},
      {"right away for 0 minutes", with(GrayTrigger::rightAway(), StayGray::forMinutes(0)),
       minutesMessage},
      {"right away for 1 minute", with(GrayTrigger::rightAway(), StayGray::forMinutes(1)),
       std::nullopt},
      {"huge limits",
       with(afterLimit(INT64_MAX, INT64_MAX, CountPeriod::hour), StayGray::forMinutes(INT64_MAX)),
       std::nullopt},
      {"right away, no days",
       SiteSettings{std::nullopt, {}, GrayTrigger::rightAway(), StayGray::untilLeave()},
       std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(validationMessage(c.settings), c.message) << c.what;
  }
}

TEST(SiteSettingsTest, ForNewSitesIsAFreshCopyOfTheBuiltInDefaults) {
  SiteSettings first = SiteSettings::forNewSites();
  EXPECT_EQ(first, (SiteSettings{std::nullopt, weekdayAll(),
                                 GrayTrigger::afterLimit(std::nullopt, 3, CountPeriod::hour),
                                 StayGray::untilLeave()}));
  first.days.clear();
  EXPECT_EQ(SiteSettings::forNewSites().days.size(), 7u);
  EXPECT_EQ(SiteSettings::defaultOpens, 3);
  EXPECT_EQ(SiteSettings::defaultMinutes, 10);
}

TEST(SiteSettingsTest, EqualityComparesSetsOfDaysAndOnlyTheCasePayloads) {
  SiteSettings a = with(GrayTrigger::rightAway());
  SiteSettings b = a;
  a.days = {Weekday::friday, Weekday::monday, Weekday::friday};
  b.days = {Weekday::monday, Weekday::friday};
  EXPECT_EQ(a, b);

  b.hours = ActiveHours{{9, 0}, {17, 0}};
  EXPECT_NE(a, b);
  a.hours = ActiveHours{{9, 0}, {17, 0}};
  EXPECT_EQ(a, b);

  // A right-away trigger carries no limits, and only a timed stay carries minutes.
  GrayTrigger stale = GrayTrigger::afterLimit(5, 5, CountPeriod::day);
  stale.kind = GrayTrigger::Kind::rightAway;
  EXPECT_EQ(stale, GrayTrigger::rightAway());
  EXPECT_NE(GrayTrigger::afterLimit(5, std::nullopt, CountPeriod::day),
            GrayTrigger::afterLimit(5, std::nullopt, CountPeriod::hour));
  EXPECT_EQ((StayGray{StayGray::Kind::untilLeave, 7}), StayGray::untilLeave());
  EXPECT_NE(StayGray::forMinutes(7), StayGray::forMinutes(8));
  EXPECT_NE(StayGray::untilChromeQuits(), StayGray::untilLeave());
}

TEST(SiteSettingsTest, CountPeriodsAndPinsConvertOnlyFromTheirExactTexts) {
  for (CountPeriod period : countPeriodAllCases) {
    EXPECT_EQ(fromRawValue<CountPeriod>(rawValue(period)), period);
  }
  EXPECT_EQ(rawValue(CountPeriod::session), "session");
  EXPECT_EQ(countPeriodAllCases.front(), CountPeriod::hour);
  EXPECT_EQ(countPeriodAllCases.back(), CountPeriod::session);
  for (SitePin pin : {SitePin::followSettings, SitePin::grayThisSite, SitePin::showInColor}) {
    EXPECT_EQ(fromRawValue<SitePin>(rawValue(pin)), pin);
  }
  EXPECT_EQ(rawValue(SitePin::grayThisSite), "grayThisSite");
  for (const char* text : {"", "Hour", "hours", " day", "week"}) {
    EXPECT_EQ(fromRawValue<CountPeriod>(text), std::nullopt) << text;
  }
  for (const char* text : {"", "FollowSettings", "grayThisSite ", "showincolor"}) {
    EXPECT_EQ(fromRawValue<SitePin>(text), std::nullopt) << text;
  }
}

TEST(SiteSettingsTest, RuleErrorsCompareByCaseAndSentence) {
  EXPECT_EQ(RuleError::invalidSettings("A."), RuleError::invalidSettings("A."));
  EXPECT_NE(RuleError::invalidSettings("A."), RuleError::invalidSettings("B."));
  EXPECT_NE(RuleError::invalidSettings(""), RuleError::invalidHost());
  EXPECT_EQ(RuleError::duplicateApp(), RuleError::duplicateApp());
  EXPECT_NE(RuleError::duplicateApp(), RuleError::duplicateHost());
  EXPECT_STREQ(RuleError::invalidSettings("Pick minutes, opens, or both.").what(),
               "Pick minutes, opens, or both.");
}

}  // namespace
}  // namespace palewick
