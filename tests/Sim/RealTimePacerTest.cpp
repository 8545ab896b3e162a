#include "Platform/Sim/RealTimePacer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace palewick {
namespace {

// A person whose keys come at the first wait of the world, then who leaves.
struct KeysAtOnce : RealTimePacer::Person {
  SimDesktop& desktop;
  std::vector<std::string>& ran;
  int waits = 0;
  bool gone = false;
  KeysAtOnce(SimDesktop& d, std::vector<std::string>& r) : desktop(d), ran(r) {}
  bool isThere() override { return !gone; }
  bool hasKeys() override { return false; }
  bool waitForKeys(double seconds) override {
    ++waits;
    EXPECT_LE(seconds, 0.5) << "the person's keys are looked at at least twice a second";
    return true;
  }
  void carryOutKeys() override {
    ran.push_back("keys at " + std::to_string(static_cast<int>(desktop.clocks().uptime())));
    gone = true;
  }
};

TEST(RealTimePacerTest, KeysThatComeWhileTheWorldWaitsRunAtOnceBeforeTheMoveGoesOn) {
  SimDesktop desktop;
  desktop.clocks().start(Date(1000), 0, "UTC");
  std::vector<std::string> ran;
  desktop.runLoop().post(1, 3600, [&] { ran.push_back("task in an hour"); });
  RealTimePacer pacer(desktop);
  KeysAtOnce person(desktop, ran);
  pacer.setPerson(&person);
  pacer.setPace(1.0 / 64);
  pacer.holdClocks(true);
  EXPECT_TRUE(pacer.holdsClocks());

  // An hour at 1/64 of real time would take 64 hours: the keys stop the move where it stood.
  desktop.advance(3600);
  EXPECT_EQ(ran, (std::vector<std::string>{"keys at 0", "task in an hour"}));
  EXPECT_EQ(person.waits, 1) << "with the person gone, the world waits no longer";
  EXPECT_DOUBLE_EQ(desktop.clocks().uptime(), 3600);

  pacer.holdClocks(false);
  person.gone = false;
  desktop.advance(60);
  EXPECT_EQ(person.waits, 1) << "released, the clocks move without waiting";
}

}  // namespace
}  // namespace palewick
