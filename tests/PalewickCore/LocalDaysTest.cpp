#include "PalewickCore/LocalDays.h"

#include <gtest/gtest.h>

#include <limits>

namespace palewick {
namespace {

constexpr double hour = 3600;

// Wall-clock time in `calendar`'s zone; a skipped time gives the first moment after the gap.
Date local(const Calendar& calendar, long year, long month, long day, int hh = 0, int mm = 0) {
  return *calendar.date(hh, mm, *calendar.date(year, month, day));
}

const Calendar& berlin() {
  static const Calendar calendar = Calendar::make("Europe/Berlin", "de_DE");
  return calendar;
}

TEST(LocalDaysTest, KeysFollowTheCalendarsTimeZone) {
  const Calendar utc = Calendar::make("UTC", "en_US_POSIX");
  const Date lateEvening = local(utc, 2025, 3, 8, 23, 30);
  EXPECT_EQ(LocalDays(utc).key(lateEvening), "2025-03-08");
  EXPECT_EQ(LocalDays(Calendar::make("Etc/GMT-1", "en_US_POSIX")).key(lateEvening), "2025-03-09");
  EXPECT_EQ(LocalDays(Calendar::make("America/New_York", "en_US")).key(lateEvening), "2025-03-08");
}

TEST(LocalDaysTest, YearsBelowOneThousandArePaddedToFourDigits) {
  const Calendar utc = Calendar::make("UTC", "en_US_POSIX");
  EXPECT_EQ(LocalDays(utc).key(local(utc, 987, 6, 5, 12)), "0987-06-05");
  EXPECT_EQ(LocalDays(utc).key(local(utc, 9, 1, 2, 12)), "0009-01-02");
  EXPECT_LT(LocalDays(utc).key(local(utc, 987, 12, 31, 12)),
            LocalDays(utc).key(local(utc, 1000, 1, 1, 12)));
}

TEST(LocalDaysTest, AnotherCalendarSystemIsReplacedByAGregorianOneInItsZone) {
  struct Case {
    const char* locale;
    const char* kind;
  };
  const Case cases[] = {
      {"th_TH", "buddhist"}, {"ja_JP", "japanese"}, {"he_IL", "hebrew"}, {"ar_SA", "islamic"}};
  const Calendar tokyo = Calendar::make("Asia/Tokyo", "en_US_POSIX");
  const Date earlyMorning = local(tokyo, 2025, 3, 9, 0, 30);  // still 2025-03-08 in UTC
  for (const auto& c : cases) {
    const LocalDays days(Calendar::make("Asia/Tokyo", c.locale, c.kind));
    EXPECT_TRUE(days.calendar().isGregorian()) << c.kind;
    EXPECT_EQ(days.calendar().timeZoneId(), "Asia/Tokyo") << c.kind;
    EXPECT_EQ(days.key(earlyMorning), "2025-03-09") << c.kind;
  }
}

TEST(LocalDaysTest, AGregorianCalendarIsKeptWithItsSettings) {
  const Calendar german = Calendar::make("Europe/Berlin", "de_DE", "gregorian");
  const LocalDays days(german);
  EXPECT_EQ(days.calendar().localeId(), "de_DE");
  EXPECT_EQ(days.calendar().timeZoneId(), "Europe/Berlin");
}

TEST(LocalDaysTest, SplitCutsAtEveryLocalMidnightAtItsRealHour) {
  using Pieces = std::vector<LocalDays::Piece>;
  struct Case {
    const char* what;
    Date from;
    Date to;
    Pieces pieces;
  };
  const Calendar& c = berlin();  // clocks forward on 2025-03-30, back on 2025-10-26
  const Case cases[] = {
      {"across one midnight",
       local(c, 2025, 6, 1, 23, 30),
       local(c, 2025, 6, 2, 0, 45),
       {{"2025-06-01", 1800}, {"2025-06-02", 2700}}},
      {"a 23-hour day whole",
       local(c, 2025, 3, 29, 23),
       local(c, 2025, 3, 31, 1),
       {{"2025-03-29", hour}, {"2025-03-30", 23 * hour}, {"2025-03-31", hour}}},
      {"a 25-hour day whole",
       local(c, 2025, 10, 25, 23),
       local(c, 2025, 10, 27, 1),
       {{"2025-10-25", hour}, {"2025-10-26", 25 * hour}, {"2025-10-27", hour}}},
      {"within one day",
       local(c, 2025, 6, 1, 10),
       local(c, 2025, 6, 1, 10) + 15.5,
       {{"2025-06-01", 15.5}}},
      {"ending at midnight",
       local(c, 2025, 6, 1, 23),
       local(c, 2025, 6, 2),
       {{"2025-06-01", hour}}},
      {"an empty span", local(c, 2025, 6, 1, 10), local(c, 2025, 6, 1, 10), {}},
      {"a reversed span", local(c, 2025, 6, 2, 10), local(c, 2025, 6, 1, 10), {}},
  };
  const LocalDays days(c);
  for (const auto& test : cases) {
    const auto pieces = days.split(test.from, test.to);
    ASSERT_EQ(pieces.size(), test.pieces.size()) << test.what;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      EXPECT_EQ(pieces[i].day, test.pieces[i].day) << test.what;
      EXPECT_DOUBLE_EQ(pieces[i].seconds, test.pieces[i].seconds) << test.what;
    }
  }
}

TEST(LocalDaysTest, SpansTheCalendarCannotPlaceGiveNoPieces) {
  const LocalDays days(berlin());
  const Date farAway(1e18);  // beyond the millions of years the calendar can hold
  EXPECT_TRUE(days.split(farAway, farAway + 60).empty());
  EXPECT_TRUE(days.split(Date(std::numeric_limits<double>::quiet_NaN()), farAway).empty());
  EXPECT_EQ(days.key(farAway), "0000-00-00");
}

TEST(LocalDaysTest, StartOfADayAwayCountsCalendarDaysAcrossClockChanges) {
  struct Case {
    const char* what;
    std::int64_t ofDay;
    Date from;
    Date start;
  };
  const Calendar& c = berlin();
  const Case cases[] = {
      {"today", 0, local(c, 2025, 3, 30, 12), local(c, 2025, 3, 30)},
      {"yesterday, a 23-hour day", -1, local(c, 2025, 3, 31, 12), local(c, 2025, 3, 30)},
      {"yesterday, a 25-hour day", -1, local(c, 2025, 10, 27, 12), local(c, 2025, 10, 26)},
      {"tomorrow across a change", 1, local(c, 2025, 3, 29, 23, 59), local(c, 2025, 3, 30)},
      {"399 days back", -399, local(c, 2025, 2, 10, 8), local(c, 2024, 1, 8)},
      {"across a year below 1000", 1, local(c, 999, 12, 31, 12), local(c, 1000, 1, 1)},
  };
  const LocalDays days(c);
  for (const auto& test : cases) {
    EXPECT_EQ(days.start(test.ofDay, test.from), test.start)
        << test.what << ": " << days.start(test.ofDay, test.from).debugText();
  }
  EXPECT_EQ(local(c, 2025, 3, 31) - days.start(-1, local(c, 2025, 3, 31, 12)), 23 * hour);
}

}  // namespace
}  // namespace palewick
