#include <gtest/gtest.h>

#include <set>
#include <string>

#include "PalewickCore/ClockTime.h"
#include "PalewickCore/CountPeriod.h"
#include "PalewickCore/RuleSet.h"
#include "PalewickCore/SiteRule.h"
#include "PalewickCore/SiteSettings.h"
#include "PalewickCore/Weekday.h"
#include "Platform/Calendar.h"

namespace palewick {
namespace {

using W = Weekday;

// United States English writes 12-hour times with a narrow no-break space before "AM"; German
// writes 24-hour times; French writes weekday names in lower case; United States Spanish uses
// both a narrow no-break space and a no-break space ("9:00 a. m.") and lower-case names;
// Russian writes lower-case names that begin with a letter outside ASCII.
Calendar calendarIn(const char* locale, const char* zone = "America/New_York") {
  return Calendar::make(zone, locale, "");
}

const WeekdaySet workdays = {W::monday, W::tuesday, W::wednesday, W::thursday, W::friday};

SiteSettings settingsWith(WeekdaySet days, GrayTrigger trigger, StayGray stay,
                          std::optional<ActiveHours> hours = std::nullopt) {
  SiteSettings settings;
  settings.hours = hours;
  settings.days = std::move(days);
  settings.trigger = trigger;
  settings.stayGray = stay;
  return settings;
}

ActiveHours hours(int startHour, int startMinute, int endHour, int endMinute) {
  return ActiveHours{ClockTime{startHour, startMinute}, ClockTime{endHour, endMinute}};
}

TEST(RuleSentenceTest, SettingsReadAsTheirSentence) {
  const GrayTrigger tenMinutesOrThreeOpensADay = GrayTrigger::afterLimit(10, 3, CountPeriod::day);
  const GrayTrigger threeOpensAnHour = GrayTrigger::afterLimit(std::nullopt, 3, CountPeriod::hour);
  struct Case {
    const char* locale;
    SiteSettings settings;
    const char* sentence;
  };
  const Case cases[] = {
      {"en_US", SiteSettings::forNewSites(),
       "Every day, it turns gray after 3 opens in an hour and stays gray until you leave it."},
      {"en_US",
       settingsWith(workdays, tenMinutesOrThreeOpensADay, StayGray::forMinutes(5),
                    hours(9, 0, 17, 0)),
       "Weekdays from 9:00 AM to 5:00 PM, it turns gray after 10 minutes or 3 opens in a day, "
       "stays gray for 5 minutes, then color for the rest of that visit."},
      {"de_DE",
       settingsWith(workdays, tenMinutesOrThreeOpensADay, StayGray::forMinutes(5),
                    hours(9, 0, 17, 0)),
       "Weekdays from 09:00 to 17:00, it turns gray after 10 minutes or 3 opens in a day, "
       "stays gray for 5 minutes, then color for the rest of that visit."},
      {"es_US",
       settingsWith({W::saturday, W::sunday}, GrayTrigger::rightAway(), StayGray::untilLeave(),
                    hours(22, 30, 6, 0)),
       "Weekends from 10:30 p. m. to 6:00 a. m., it turns gray as soon as you open it and stays "
       "gray until you leave it."},
      {"en_US",
       settingsWith({}, GrayTrigger::rightAway(), StayGray::untilChromeQuits(), hours(0, 0, 12, 0)),
       "No days from 12:00 AM to 12:00 PM, it turns gray as soon as you open it and stays gray "
       "until you quit your browsers."},
      {"en_US",
       settingsWith({W::monday, W::wednesday, W::friday},
                    GrayTrigger::afterLimit(1, std::nullopt, CountPeriod::day),
                    StayGray::forMinutes(1)),
       "Monday, Wednesday, Friday, it turns gray after 1 minute in a day, stays gray for 1 "
       "minute, then color for the rest of that visit."},
      {"en_US",
       settingsWith({W::monday, W::sunday},
                    GrayTrigger::afterLimit(std::nullopt, 1, CountPeriod::session),
                    StayGray::untilLeave()),
       "Monday, Sunday, it turns gray after 1 open in one browsing session and stays gray until "
       "you leave it."},
      {"en_US",
       settingsWith({W::monday, W::tuesday, W::wednesday, W::thursday, W::friday, W::saturday},
                    GrayTrigger::afterLimit(90, 12, CountPeriod::hour), StayGray::forMinutes(0)),
       "Every day except Sunday, it turns gray after 90 minutes or 12 opens in an hour, stays "
       "gray for 0 minutes, then color for the rest of that visit."},
      {"de_DE",
       settingsWith({W::sunday, W::wednesday, W::monday}, threeOpensAnHour, StayGray::untilLeave()),
       "Montag, Mittwoch, Sonntag, it turns gray after 3 opens in an hour and stays gray until "
       "you leave it."},
      {"fr_FR",
       settingsWith({W::monday, W::wednesday, W::friday}, threeOpensAnHour, StayGray::untilLeave(),
                    hours(9, 0, 17, 0)),
       "Lundi, mercredi, vendredi from 09:00 to 17:00, it turns gray after 3 opens in an hour and "
       "stays gray until you leave it."},
      {"fr_FR",
       settingsWith({W::tuesday, W::wednesday, W::thursday, W::friday, W::saturday, W::sunday},
                    threeOpensAnHour, StayGray::untilLeave()),
       "Every day except lundi, it turns gray after 3 opens in an hour and stays gray until you "
       "leave it."},
      {"es_US", settingsWith({W::wednesday, W::saturday}, threeOpensAnHour, StayGray::untilLeave()),
       "Miércoles, sábado, it turns gray after 3 opens in an hour and stays gray until you leave "
       "it."},
      {"ru_RU", settingsWith({W::wednesday, W::monday}, threeOpensAnHour, StayGray::untilLeave()),
       "Понедельник, среда, it turns gray after 3 opens in an hour and stays gray until you leave "
       "it."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.settings.sentence(calendarIn(c.locale)), c.sentence) << c.locale;
  }
}

TEST(RuleSentenceTest, CountPeriodsHaveTheirPhrases) {
  EXPECT_EQ(phrase(CountPeriod::hour), "in an hour");
  EXPECT_EQ(phrase(CountPeriod::day), "in a day");
  EXPECT_EQ(phrase(CountPeriod::session), "in one browsing session");
}

TEST(ClockTimeTextTest, EveryTimeOfDayKeepsItsHourAndMinuteInZonesThatChangeTheirClocks) {
  // Zones that skip or repeat an hour around 00:00, 01:00 or 02:00 on some days of the year,
  // one with a half-hour change, and one at fourteen hours ahead of UTC.
  const char* zones[] = {"America/New_York",   "Europe/Berlin",       "America/Santiago",
                         "America/Havana",     "Australia/Lord_Howe", "Asia/Tehran",
                         "Pacific/Kiritimati", "Pacific/Pago_Pago",   "UTC"};
  for (const char* zone : zones) {
    const Calendar calendar = calendarIn("de_DE", zone);
    for (int hour = 0; hour < 24; ++hour) {
      for (int minute : {0, 30, 59}) {
        char expected[8];
        std::snprintf(expected, sizeof expected, "%02d:%02d", hour, minute);
        const ClockTime time{hour, minute};
        ASSERT_EQ(time.formatted(calendar), expected) << zone;
      }
    }
  }
}

TEST(ClockTimeTextTest, TimesHaveOnlyPlainSpaces) {
  struct Case {
    const char* locale;
    ClockTime time;
    const char* text;
  };
  const Case cases[] = {
      {"en_US", {9, 0}, "9:00 AM"},
      {"en_US", {23, 59}, "11:59 PM"},
      {"es_US", {9, 5}, "9:05 a. m."},
      {"de_DE", {17, 0}, "17:00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.time.formatted(calendarIn(c.locale)), c.text) << c.locale;
  }
}

TEST(ClockTimeTextTest, ATimeTheCalendarCannotPlaceIsWrittenWithItsOwnNumbers) {
  const ClockTime farOff{std::int64_t{1} << 40, 7};
  EXPECT_EQ(farOff.formatted(calendarIn("en_US")), "1099511627776:07");
}

// 2025-03-10 was a Monday, 2025-03-15 a Saturday.
class RuleSummaryTest : public testing::Test {
 protected:
  Date newYorkNoon(int day) const { return *newYork.date(12, 0, *newYork.date(2025, 3, day)); }

  SiteRule ownRule(std::string host, SiteSettings settings, SitePin pin) const {
    SiteRule rule;
    rule.id = Uuid::random();
    rule.host = std::move(host);
    if (rule.host.starts_with("app:")) rule.name = "Notes";
    rule.usesNewSiteDefaults = false;
    rule.settings = std::move(settings);
    rule.pin = pin;
    return rule;
  }

  const Calendar newYork = calendarIn("en_US");
  const SiteSettings weekdaysOnly =
      settingsWith(workdays, GrayTrigger::afterLimit(std::nullopt, 2, CountPeriod::day),
                   StayGray::untilLeave(), hours(9, 0, 17, 0));
  const std::string weekdaysSentence =
      "Weekdays from 9:00 AM to 5:00 PM, it turns gray after 2 opens in a day and stays gray "
      "until you leave it.";
  RuleSet rules = RuleSet::fresh();
};

TEST_F(RuleSummaryTest, PinsAndDaysOutsideTheRuleAddTheirRemarks) {
  struct Case {
    SitePin pin;
    int day;
    std::string remarks;
  };
  const Case cases[] = {
      {SitePin::followSettings, 10, ""},
      {SitePin::followSettings, 15, " Off today."},
      {SitePin::grayThisSite, 10, " Keep gray is on."},
      {SitePin::grayThisSite, 15, " Keep gray is on. Off today."},
      {SitePin::showInColor, 15, " Keep in color is on. Off today."},
  };
  for (const auto& c : cases) {
    const SiteRule rule = ownRule("example.com", weekdaysOnly, c.pin);
    rules.sites = {rule};
    EXPECT_EQ(rules.summary(rule, newYorkNoon(c.day), newYork), weekdaysSentence + c.remarks)
        << c.day;
  }
}

TEST_F(RuleSummaryTest, OutsideItsHoursOnOneOfItsDaysTheRuleIsNotOffToday) {
  const SiteRule rule = ownRule("example.com", weekdaysOnly, SitePin::followSettings);
  rules.sites = {rule};
  const Date mondayNight = *newYork.date(23, 30, newYorkNoon(10));
  EXPECT_EQ(rules.summary(rule, mondayNight, newYork), weekdaysSentence);
}

TEST_F(RuleSummaryTest, ASharedDayOffIsOffTodayOnOneOfTheRuleDays) {
  const SiteRule rule = ownRule("example.com", weekdaysOnly, SitePin::followSettings);
  rules.sites = {rule};
  rules.daysOff = {DayOff{Uuid::random(), "Spring day", 3, 10, std::nullopt}};
  EXPECT_EQ(rules.summary(rule, newYorkNoon(10), newYork), weekdaysSentence + " Off today.");
  EXPECT_EQ(rules.summary(rule, newYorkNoon(11), newYork), weekdaysSentence);
}

TEST_F(RuleSummaryTest, TodayIsTheWeekdayInTheCalendarTimeZone) {
  const SiteRule rule = ownRule("example.com", weekdaysOnly, SitePin::followSettings);
  rules.sites = {rule};
  // Monday 02:00 in Berlin is still Sunday evening in New York.
  const Calendar berlin = calendarIn("en_US", "Europe/Berlin");
  const Date mondayEarly = *berlin.date(2, 0, *berlin.date(2025, 3, 10));
  EXPECT_EQ(rules.summary(rule, mondayEarly, berlin), weekdaysSentence);
  EXPECT_EQ(rules.summary(rule, mondayEarly, newYork), weekdaysSentence + " Off today.");
}

TEST_F(RuleSummaryTest, ARuleOnTheDefaultsIsWordedByTheDefaults) {
  SiteRule rule = ownRule("example.com", weekdaysOnly, SitePin::followSettings);
  rule.usesNewSiteDefaults = true;
  rules.sites = {rule};
  EXPECT_EQ(rules.summary(rule, newYorkNoon(15), newYork),
            "Every day, it turns gray after 3 opens in an hour and stays gray until you leave it.");
}

TEST_F(RuleSummaryTest, AnAppRuleIsWordedAsItIsTracked) {
  const SiteRule app = ownRule(
      "app:com.example.notes",
      settingsWith(weekdayAll(), GrayTrigger::afterLimit(30, std::nullopt, CountPeriod::session),
                   StayGray::untilChromeQuits()),
      SitePin::followSettings);
  rules.sites = {app};
  EXPECT_EQ(rules.summary(app, newYorkNoon(15), newYork),
            "Every day, it turns gray after 30 minutes in a day and stays gray until you leave "
            "it.");
}

}  // namespace
}  // namespace palewick
