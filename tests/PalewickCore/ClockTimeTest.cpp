#include "PalewickCore/ClockTime.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "PalewickCore/ActiveHours.h"

namespace palewick {
namespace {

class ClockTimeTest : public ::testing::Test {
 protected:
  Calendar calendar = Calendar::make("Europe/Berlin", "en_US_POSIX");

  Date at(int hour, int minute, int second = 0) const {
    const Date day = *calendar.date(2025, 3, 12);
    return *calendar.date(hour, minute, day) + second;
  }
};

TEST_F(ClockTimeTest, ContainsTheStartButNotTheEndOfAHalfOpenSpan) {
  struct Case {
    ClockTime start;
    ClockTime end;
    int hour;
    int minute;
    bool contained;
  };
  const Case cases[] = {
      {{9, 0}, {17, 0}, 9, 0, true},     {{9, 0}, {17, 0}, 16, 59, true},
      {{9, 0}, {17, 0}, 17, 0, false},   {{9, 0}, {17, 0}, 8, 59, false},
      {{22, 0}, {6, 0}, 23, 30, true},   {{22, 0}, {6, 0}, 5, 59, true},
      {{22, 0}, {6, 0}, 0, 0, true},     {{22, 0}, {6, 0}, 6, 0, false},
      {{22, 0}, {6, 0}, 21, 59, false},  {{8, 0}, {8, 0}, 8, 0, false},
      {{8, 0}, {8, 0}, 3, 0, false},     {{23, 59}, {0, 0}, 23, 59, true},
      {{0, 0}, {23, 59}, 23, 59, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.start.contains(at(c.hour, c.minute), calendar, c.end), c.contained)
        << c.start.hour << ":" << c.start.minute << "-" << c.end.hour << ":" << c.end.minute
        << " at " << c.hour << ":" << c.minute;
  }
}

TEST_F(ClockTimeTest, SecondsPlayNoPart) {
  const ActiveHours hours{{9, 0}, {17, 0}};
  EXPECT_TRUE(hours.contains(at(16, 59, 59), calendar));
  EXPECT_FALSE(hours.contains(at(8, 59, 59), calendar));
}

TEST_F(ClockTimeTest, TheCalendarsTimeZoneDecidesTheTimeOfDay) {
  const Calendar utc = Calendar::make("UTC", "en_US_POSIX");
  const Date nineInBerlin = at(9, 30);  // 08:30 UTC in March
  const ActiveHours morning{{9, 0}, {10, 0}};
  EXPECT_TRUE(morning.contains(nineInBerlin, calendar));
  EXPECT_FALSE(morning.contains(nineInBerlin, utc));
}

TEST_F(ClockTimeTest, OutOfRangeClockTimesGiveAnAnswerWithoutOverflow) {
  const ClockTime huge{INT64_MAX, INT64_MAX};
  const ClockTime tiny{INT64_MIN, INT64_MIN};
  EXPECT_TRUE(tiny.contains(at(12, 0), calendar, huge));
  EXPECT_FALSE(huge.contains(at(12, 0), calendar, huge));
  EXPECT_FALSE((ClockTime{0, 0}).contains(Date(1e300), calendar, ClockTime{23, 59}));
}

}  // namespace
}  // namespace palewick
