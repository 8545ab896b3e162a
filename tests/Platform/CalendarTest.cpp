#include "Platform/Calendar.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Support/FakeEnvironment.h"

namespace palewick {
namespace {

// 2025-03-09 is the day the United States moved their clocks forward; 2025-11-02 back.
Date utc(int year, int month, int day, int hour = 0, int minute = 0) {
  const Calendar gmt = Calendar::make("UTC", "en_US_POSIX");
  return *gmt.date(hour, minute, *gmt.date(year, month, day));
}

TEST(CalendarTest, ComponentsFollowTheTimeZone) {
  const Calendar newYork = Calendar::make("America/New_York", "en_US");
  const auto parts = newYork.components(utc(2025, 3, 9, 3, 30));  // 23:30 the day before
  ASSERT_TRUE(parts);
  EXPECT_EQ(parts->year, 2025);
  EXPECT_EQ(parts->month, 3);
  EXPECT_EQ(parts->day, 8);
  EXPECT_EQ(parts->hour, 22);
  EXPECT_EQ(parts->minute, 30);
  EXPECT_EQ(parts->weekday, 7);  // Saturday
}

TEST(CalendarTest, DaysAcrossClockChangesHaveTheirRealLength) {
  struct Case {
    const char* zone;
    Date inDay;
    double hours;
  };
  const Case cases[] = {
      {"America/New_York", utc(2025, 3, 9, 12), 23},
      {"America/New_York", utc(2025, 11, 2, 12), 25},
      {"Europe/Berlin", utc(2025, 3, 30, 12), 23},
      {"Europe/Berlin", utc(2025, 10, 26, 12), 25},
      {"Europe/Berlin", utc(2025, 6, 1, 12), 24},
      {"Australia/Lord_Howe", utc(2025, 4, 5, 14), 24.5},
  };
  for (const auto& c : cases) {
    const Calendar calendar = Calendar::make(c.zone, "en_US");
    const auto interval = calendar.dayInterval(c.inDay);
    ASSERT_TRUE(interval) << c.zone;
    EXPECT_EQ(interval->duration(), c.hours * 3600) << c.zone << " " << c.inDay.debugText();
    EXPECT_LE(interval->start, c.inDay);
    EXPECT_GT(interval->end, c.inDay);
  }
}

TEST(CalendarTest, MidnightThatDoesNotExistStartsTheDayAtTheFirstExistingMoment) {
  // Chile's clocks jumped from 00:00 to 01:00 on 2024-09-08.
  const Calendar santiago = Calendar::make("America/Santiago", "es_CL");
  const auto start = santiago.startOfDay(utc(2024, 9, 8, 18));
  ASSERT_TRUE(start);
  EXPECT_EQ(*start, utc(2024, 9, 8, 4));  // 01:00 at UTC-3
  EXPECT_EQ(santiago.components(*start)->hour, 1);
}

TEST(CalendarTest, ClockTimesOnAChangeDayTakeTheNextOrFirstExistingTime) {
  const Calendar newYork = Calendar::make("America/New_York", "en_US");
  // 02:30 does not exist on 2025-03-09: the next existing time is 03:00 EDT (07:00 UTC).
  EXPECT_EQ(newYork.date(2, 30, utc(2025, 3, 9, 12)), utc(2025, 3, 9, 7));
  // 01:30 happens twice on 2025-11-02: the first is 01:30 EDT (05:30 UTC).
  EXPECT_EQ(newYork.date(1, 30, utc(2025, 11, 2, 12)), utc(2025, 11, 2, 5, 30));
}

TEST(CalendarTest, AddingDaysKeepsTheTimeOfDayAcrossAChange) {
  const Calendar berlin = Calendar::make("Europe/Berlin", "de_DE");
  const Date before = utc(2025, 3, 29, 11);  // 12:00 CET
  const auto after = berlin.addingDays(before, 1);
  ASSERT_TRUE(after);
  EXPECT_EQ(*after - before, 23 * 3600.0);
  EXPECT_EQ(berlin.components(*after)->hour, 12);
  EXPECT_EQ(berlin.addingDays(before, -400), berlin.date(12, 0, *berlin.date(2024, 2, 23)));
  EXPECT_FALSE(berlin.addingDays(before, 1L << 40));
}

TEST(CalendarTest, DatesFromPartsAreLenientSoCallersReadThemBack) {
  const Calendar gmt = Calendar::make("UTC", "en_US_POSIX");
  const auto carried = gmt.date(2023, 4, 31);
  ASSERT_TRUE(carried);
  const auto parts = gmt.components(*carried);
  EXPECT_EQ(parts->month, 5);
  EXPECT_EQ(parts->day, 1);
  EXPECT_EQ(gmt.components(*gmt.date(2024, 2, 29))->day, 29);
  EXPECT_EQ(gmt.components(*gmt.date(999, 7, 4))->year, 999);
}

TEST(CalendarTest, DatesOutsideTheCalendarsRangeHaveNoParts) {
  const Calendar gmt = Calendar::make("UTC", "en_US");
  EXPECT_FALSE(gmt.components(Date(std::nan(""))));
  EXPECT_FALSE(gmt.components(Date(1e300)));
  EXPECT_FALSE(gmt.startOfDay(Date(-1e300)));
  EXPECT_TRUE(gmt.components(Date::distantPast()));
  EXPECT_TRUE(gmt.components(Date::distantFuture()));
  EXPECT_EQ(gmt.mediumDateText(Date(std::nan(""))), "");
}

TEST(CalendarTest, WeekdayNamesBeginWithSundayInTheLocale) {
  struct Case {
    const char* locale;
    const char* sunday;
    const char* shortMonday;
  };
  const Case cases[] = {
      {"en_US", "Sunday", "Mon"},
      {"de_DE", "Sonntag", "Mo."},
      {"fr_FR", "dimanche", "lun."},
  };
  for (const auto& c : cases) {
    const Calendar calendar = Calendar::make("UTC", c.locale);
    const auto names = calendar.weekdayNames();
    const auto shortNames = calendar.shortWeekdayNames();
    ASSERT_EQ(names.size(), 7u) << c.locale;
    ASSERT_EQ(shortNames.size(), 7u) << c.locale;
    EXPECT_EQ(names[0], c.sunday);
    EXPECT_EQ(shortNames[1], c.shortMonday);
  }
}

TEST(CalendarTest, TextsFollowLocaleAndTimeZone) {
  struct Case {
    const char* zone;
    const char* locale;
    const char* time;
    const char* medium;
    const char* longText;
    const char* monthDay;
  };
  const Date moment = utc(2025, 3, 9, 17, 5);
  const Case cases[] = {
      {"UTC", "en_US", "5:05\u202fPM", "Mar 9, 2025", "March 9, 2025", "March 9"},
      {"Europe/Berlin", "de_DE", "18:05", "09.03.2025", "9. M\u00e4rz 2025", "9. M\u00e4rz"},
      {"Asia/Tokyo", "en_GB", "02:05", "10 Mar 2025", "10 March 2025", "10 March"},
  };
  for (const auto& c : cases) {
    const Calendar calendar = Calendar::make(c.zone, c.locale);
    EXPECT_EQ(calendar.shortTimeText(moment), c.time) << c.locale;
    EXPECT_EQ(calendar.mediumDateText(moment), c.medium) << c.locale;
    EXPECT_EQ(calendar.longDateText(moment), c.longText) << c.locale;
    EXPECT_EQ(calendar.monthDayText(moment), c.monthDay) << c.locale;
  }
}

TEST(CalendarTest, DateTextsFollowTheCalendarsKind) {
  // The locale's patterns for the kind, era included where the kind writes one; texts as ICU
  // writes them for 2027-01-05.
  struct Case {
    const char* locale;
    const char* kind;
    const char* medium;
    const char* longText;
  };
  const Case cases[] = {
      {"en_US", "buddhist", "Jan 5, 2570 BE", "January 5, 2570 BE"},
      {"de_DE", "buddhist", "05.01.2570 BE", "5. Januar 2570 BE"},
      {"ja_JP", "japanese", "\u4ee4\u548c9\u5e741\u67085\u65e5",
       "\u4ee4\u548c9\u5e741\u67085\u65e5"},
      {"en_US", "japanese", "Jan 5, 9 Reiwa", "January 5, 9 Reiwa"},
      {"en_US", "hebrew", "26 Tevet 5787", "26 Tevet 5787"},
      {"en_US", "islamic", "Raj. 27, 1448 AH", "Rajab 27, 1448 AH"},
      // A kind given overrides the one the locale would choose.
      {"th_TH", "gregorian", "5 \u0e21.\u0e04. 2027", nullptr},
      {"th_TH", "buddhist", "5 \u0e21.\u0e04. 2570", nullptr},
  };
  const Date moment = utc(2027, 1, 5, 12);
  for (const auto& c : cases) {
    const Calendar calendar = Calendar::make("UTC", c.locale, c.kind);
    EXPECT_EQ(calendar.mediumDateText(moment), c.medium) << c.locale << " " << c.kind;
    if (c.longText) {
      EXPECT_EQ(calendar.longDateText(moment), c.longText) << c.locale;
    }
  }
}

TEST(CalendarTest, NonGregorianCalendarsCountTheirOwnYears) {
  const Calendar buddhist = Calendar::make("Asia/Bangkok", "th_TH", "buddhist");
  EXPECT_EQ(buddhist.kind(), "buddhist");
  EXPECT_FALSE(buddhist.isGregorian());
  EXPECT_EQ(buddhist.components(utc(2025, 3, 9, 12))->year, 2568);

  const Calendar gregorian = buddhist.gregorianInSameTimeZone();
  EXPECT_TRUE(gregorian.isGregorian());
  EXPECT_EQ(gregorian.timeZoneId(), "Asia/Bangkok");
  EXPECT_EQ(gregorian.components(utc(2025, 3, 9, 12))->year, 2025);

  const Calendar localeOwn = Calendar::make("Asia/Tokyo", "ja_JP@calendar=japanese", "");
  EXPECT_EQ(localeOwn.kind(), "japanese");
}

TEST(CalendarTest, UnknownZonesAndKindsAreRefused) {
  EXPECT_THROW(Calendar::make("Mars/Olympus_Mons", "en_US"), CalendarError);
  EXPECT_THROW(Calendar::make("UTC", "en_US", "no-such-calendar"), CalendarError);
}

TEST(CalendarTest, CurrentCalendarReadsTimeZoneAndLocaleFromTheEnvironment) {
  FakeEnvironment environment;
  environment.set("TZ", ":Europe/Berlin");
  environment.set("LANG", "en_US.UTF-8");
  environment.set("LC_TIME", "de_DE.UTF-8");
  const Calendar calendar = Calendar::current(environment);
  EXPECT_EQ(calendar.timeZoneId(), "Europe/Berlin");
  EXPECT_EQ(calendar.localeId(), "de_DE");
  EXPECT_EQ(calendar.weekdayNames()[0], "Sonntag");

  environment.set("LC_ALL", "th_TH.UTF-8");
  EXPECT_EQ(Calendar::current(environment).kind(), "buddhist");
}

TEST(CalendarTest, CopiesAreIndependent) {
  const Calendar original = Calendar::make("America/New_York", "en_US");
  original.shortTimeText(utc(2025, 1, 1));  // builds a formatter that the copies share
  Calendar copy = original;
  copy = Calendar::make("Asia/Tokyo", "en_US");
  EXPECT_EQ(original.timeZoneId(), "America/New_York");
  EXPECT_EQ(original.shortTimeText(utc(2025, 1, 1, 17)), "12:00\u202fPM");
  const Calendar clone = original;
  EXPECT_EQ(clone.shortTimeText(utc(2025, 1, 1, 17)), "12:00\u202fPM");
}

TEST(CalendarTest, CopiesMadeBeforeAndAfterFormattingWriteTheSameTexts) {
  const Calendar original = Calendar::make("America/New_York", "en_US", "buddhist");
  const Calendar earlyCopy = original;     // builds its own formatters
  const Date moment = utc(2027, 1, 6, 3);  // still the 5th in New York
  EXPECT_EQ(original.mediumDateText(moment), "Jan 5, 2570 BE");
  const Calendar lateCopy = original;  // shares the original's
  // The copies' arithmetic and texts move only their own working calendar.
  EXPECT_EQ(lateCopy.components(utc(2000, 6, 1))->year, 2543);
  EXPECT_EQ(lateCopy.mediumDateText(utc(2000, 6, 1, 12)), "Jun 1, 2543 BE");
  EXPECT_EQ(original.mediumDateText(moment), "Jan 5, 2570 BE");
  EXPECT_EQ(earlyCopy.mediumDateText(moment), "Jan 5, 2570 BE");
  EXPECT_EQ(lateCopy.shortTimeText(moment), "10:00\u202fPM");
  EXPECT_EQ(earlyCopy.weekdayNames(), original.weekdayNames());
}

}  // namespace
}  // namespace palewick
