#include <gtest/gtest.h>

#include "PalewickCore/CountPeriod.h"
#include "PalewickCore/SiteStatus.h"

namespace palewick {
namespace {

using State = SiteStatus::State;
constexpr auto none = std::nullopt;

SiteStatus status(State state, std::int64_t opensUsed, std::optional<std::int64_t> opensLimit,
                  std::int64_t minutesUsed, std::optional<std::int64_t> minutesLimit,
                  std::optional<CountPeriod> period) {
  return SiteStatus{state, opensUsed, opensLimit, minutesUsed, minutesLimit, period};
}

TEST(SiteStatusTextTest, EveryStateHasItsLine) {
  struct Case {
    SiteStatus status;
    const char* text;
  };
  // The states other than color ignore the counts, even where the limits are passed.
  const Case cases[] = {
      {status(State::keptGray, 5, 3, 20, 10, CountPeriod::hour), "Kept gray"},
      {status(State::keptInColor, 5, 3, 20, 10, CountPeriod::hour), "Kept in color"},
      {status(State::dayOff, 1, 3, 0, none, CountPeriod::day), "Off today: day off"},
      {status(State::notToday, 1, 3, 0, none, CountPeriod::day), "Off today"},
      {status(State::outsideHours, 0, none, 4, 10, CountPeriod::day), "Off now: outside its hours"},
      {status(State::gray, 4, 3, 0, none, CountPeriod::hour), "Gray now"},
      {status(State::color, 0, none, 0, none, none), "Turns gray when you open it"},
      {status(State::color, 7, none, 12, none, none), "Turns gray when you open it"},
      {status(State::color, 1, 3, 4, 10, CountPeriod::hour),
       "In color: 4 of 10 minutes and 1 of 3 opens this hour"},
      {status(State::color, 2, 1, 0, none, CountPeriod::day), "In color: 1 of 1 open today"},
      {status(State::color, 0, 3, 15, 10, CountPeriod::day),
       "In color: 10 of 10 minutes and 0 of 3 opens today"},
      {status(State::color, 0, none, 0, 1, CountPeriod::session),
       "In color: 0 of 1 minute this browsing session"},
      // Opens are counted for a minutes-only rule too, but only a limit is worded.
      {status(State::color, 6, none, 3, 10, CountPeriod::hour),
       "In color: 3 of 10 minutes this hour"},
      {status(State::color, 2, 12, 40, none, CountPeriod::session),
       "In color: 2 of 12 opens this browsing session"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.status.text(), c.text);
  }
}

}  // namespace
}  // namespace palewick
