#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "Platform/CalendarSource.h"
#include "Platform/Sim/SimClocks.h"
#include "Platform/TimestampedLog.h"
#include "Support/FakeEnvironment.h"
#include "Support/ManualClock.h"
#include "Support/RecordingLog.h"

namespace palewick {
namespace {

// 2025-03-10 08:00:05 UTC.
constexpr Date morning = Date::fromUnixSeconds(1741593605);

// The contract of every calendar source: the calendar is read at each call, so a change of
// time zone shows from the next call on.
struct CalendarSourceImplementation {
  const char* name;
  std::function<std::unique_ptr<CalendarSource>(std::function<void(const char*)>& setZone)> make;
  friend void PrintTo(const CalendarSourceImplementation& implementation, std::ostream* out) {
    *out << implementation.name;
  }
};

class CalendarSourceContractTest : public ::testing::TestWithParam<CalendarSourceImplementation> {};

TEST_P(CalendarSourceContractTest, ZoneChangeShowsFromTheNextCall) {
  std::function<void(const char*)> setZone;
  const auto source = GetParam().make(setZone);
  setZone("Europe/Berlin");
  const Calendar before = source->current();
  setZone("America/New_York");
  EXPECT_EQ(before.timeZoneId(), "Europe/Berlin");
  EXPECT_EQ(source->current().timeZoneId(), "America/New_York");
  EXPECT_EQ(source->current().components(morning)->hour, 4);
}

INSTANTIATE_TEST_SUITE_P(
    Implementations, CalendarSourceContractTest,
    ::testing::Values(
        CalendarSourceImplementation{
            "system",
            [](std::function<void(const char*)>& setZone) {
              auto environment = std::make_shared<FakeEnvironment>();
              environment->set("LANG", "en_US");
              setZone = [environment](const char* zone) { environment->set("TZ", zone); };
              struct Source final : CalendarSource {
                std::shared_ptr<FakeEnvironment> environment;
                SystemCalendarSource system{*environment};
                explicit Source(std::shared_ptr<FakeEnvironment> e) : environment(std::move(e)) {}
                Calendar current() const override { return system.current(); }
              };
              return std::unique_ptr<CalendarSource>(std::make_unique<Source>(environment));
            }},
        CalendarSourceImplementation{"simulated",
                                     [](std::function<void(const char*)>& setZone) {
                                       auto clocks = std::make_unique<SimClocks>();
                                       setZone = [clocks = clocks.get()](const char* zone) {
                                         clocks->setTimeZone(zone);
                                       };
                                       return std::unique_ptr<CalendarSource>(std::move(clocks));
                                     }}),
    [](const auto& parameter) { return std::string(parameter.param.name); });

TEST(TimestampedLogTest, PrefixesTheLocalTimeOfEachLine) {
  RecordingLog out;
  SimClocks clocks;
  clocks.start(morning, 0, "Europe/Berlin");
  TimestampedLog log(out, clocks, clocks);
  log.line("counting paused: screenLocked");
  clocks.advance(3600 * 15);  // past midnight, local time
  clocks.setTimeZone("Asia/Kolkata");
  log.line("");
  EXPECT_EQ(out.lines(),
            (std::vector<std::string>{"09:00:05 counting paused: screenLocked", "04:30:05 "}));
}

TEST(TimestampedLogTest, UsesLatinDigitsInTwentyFourHourTime) {
  RecordingLog out;
  ManualClock clock(morning + 9 * 3600);
  struct Arabic final : CalendarSource {
    Calendar current() const override { return Calendar::make("UTC", "ar_EG", ""); }
  } calendar;
  TimestampedLog log(out, clock, calendar);
  log.line("x");
  EXPECT_EQ(out.lines(), (std::vector<std::string>{"17:00:05 x"}));
}

}  // namespace
}  // namespace palewick
