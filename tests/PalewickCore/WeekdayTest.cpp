#include "PalewickCore/Weekday.h"
#include "PalewickCore/WeekdaySet.h"

#include <gtest/gtest.h>

#include <vector>

namespace palewick {
namespace {

TEST(WeekdayTest, FromGivesTheWeekdayWhateverTheFirstDayOfTheWeek) {
  const Calendar us = Calendar::make("UTC", "en_US");
  const Calendar german = Calendar::make("UTC", "de_DE");  // weeks begin on Monday
  struct Case {
    int day;  // of March 2025; the 9th is a Sunday
    Weekday weekday;
  };
  const Case cases[] = {{9, Weekday::sunday},     {10, Weekday::monday},   {11, Weekday::tuesday},
                        {12, Weekday::wednesday}, {13, Weekday::thursday}, {14, Weekday::friday},
                        {15, Weekday::saturday}};
  for (const auto& c : cases) {
    const Date noon = *us.date(2025, 3, c.day) + 12 * 3600;
    EXPECT_EQ(weekdayFrom(noon, us), c.weekday) << c.day;
    EXPECT_EQ(weekdayFrom(noon, german), c.weekday) << c.day;
  }
  EXPECT_EQ(weekdayFrom(Date(1e300), us), std::nullopt);
}

TEST(WeekdayTest, CalendarNumbersOutsideOneToSevenNameNoDay) {
  for (Weekday day : weekdayAllCases) {
    EXPECT_EQ(weekdayFromCalendarNumber(calendarWeekdayNumber(day)), day);
  }
  EXPECT_EQ(weekdayFromCalendarNumber(1), Weekday::sunday);
  EXPECT_EQ(weekdayFromCalendarNumber(7), Weekday::saturday);
  for (int number : {0, 8, -1}) EXPECT_EQ(weekdayFromCalendarNumber(number), std::nullopt);
}

TEST(WeekdayTest, TheTimeZoneDecidesTheDay) {
  const Calendar tokyo = Calendar::make("Asia/Tokyo", "en_US_POSIX");
  const Calendar utc = Calendar::make("UTC", "en_US_POSIX");
  const Date lateSundayUtc = *utc.date(2025, 3, 9) + 20 * 3600;
  EXPECT_EQ(weekdayFrom(lateSundayUtc, utc), Weekday::sunday);
  EXPECT_EQ(weekdayFrom(lateSundayUtc, tokyo), Weekday::monday);
}

TEST(WeekdayTest, AllCasesRunMondayToSundayAndConvertFromTheirTexts) {
  EXPECT_EQ(weekdayAllCases.front(), Weekday::monday);
  EXPECT_EQ(weekdayAllCases.back(), Weekday::sunday);
  EXPECT_EQ(weekdayAll().size(), 7u);
  EXPECT_EQ(*weekdayAll().begin(), Weekday::monday);
  for (Weekday day : weekdayAllCases) {
    EXPECT_EQ(fromRawValue<Weekday>(rawValue(day)), day);
  }
  EXPECT_EQ(rawValue(Weekday::thursday), "thursday");
  for (const char* text : {"Monday", "mon", "", "sunday\n"}) {
    EXPECT_EQ(fromRawValue<Weekday>(text), std::nullopt) << text;
  }
}

TEST(WeekdayTest, ShortNamesComeFromTheCalendarsSundayFirstList) {
  const Calendar german = Calendar::make("UTC", "de_DE");
  const auto names = german.shortWeekdayNames();
  ASSERT_EQ(names.size(), 7u);
  EXPECT_EQ(shortName(Weekday::sunday, german), names[0]);
  EXPECT_EQ(shortName(Weekday::monday, german), names[1]);
  EXPECT_EQ(shortName(Weekday::saturday, german), names[6]);
  EXPECT_EQ(shortName(Weekday::monday, Calendar::make("UTC", "en_US")), "Mon");
}

}  // namespace
}  // namespace palewick

namespace palewick {
namespace {

TEST(WeekdaySetTest, BehavesAsAnOrderedSetOfDays) {
  WeekdaySet days{Weekday::sunday, Weekday::monday, Weekday::friday};
  EXPECT_EQ(std::vector<Weekday>(days.begin(), days.end()),
            (std::vector<Weekday>{Weekday::monday, Weekday::friday, Weekday::sunday}));
  EXPECT_EQ(days.size(), 3u);
  EXPECT_TRUE(days.contains(Weekday::friday));
  EXPECT_FALSE(days.contains(Weekday::tuesday));
  EXPECT_FALSE(days.insert(Weekday::friday).second);
  EXPECT_TRUE(days.insert(Weekday::tuesday).second);
  EXPECT_EQ(*days.insert(Weekday::saturday).first, Weekday::saturday);
  EXPECT_EQ(days.erase(Weekday::monday), 1u);
  EXPECT_EQ(days.erase(Weekday::monday), 0u);
  EXPECT_EQ(days,
            (WeekdaySet{Weekday::tuesday, Weekday::friday, Weekday::saturday, Weekday::sunday}));
  EXPECT_EQ(WeekdaySet().begin(), WeekdaySet().end());
  EXPECT_TRUE(WeekdaySet().empty());
  EXPECT_EQ(weekdayAll().size(), 7u);
}

}  // namespace
}  // namespace palewick
