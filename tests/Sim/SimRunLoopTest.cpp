#include "Platform/Sim/SimRunLoop.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "Platform/Sim/SimClocks.h"

namespace palewick {
namespace {

class SimRunLoopTest : public ::testing::Test {
 protected:
  SimRunLoopTest() { clocks.start(Date(1000), 0, "UTC"); }

  double elapsed() const { return clocks.uptime(); }

  SimClocks clocks;
  SimRunLoop loop{clocks};
  std::vector<std::string> ran;
};

TEST_F(SimRunLoopTest, LateTickFiresOnceAndKeepsItsPhase) {
  std::vector<double> ticks;
  const auto timer = loop.scheduleRepeating(1, 5, [&] { ticks.push_back(elapsed()); });
  loop.post(1, 4, [&] { loop.block(8); });  // busy from 4 s to 12 s: the ticks of 5 and 10 miss
  loop.advance(21);
  EXPECT_EQ(ticks, (std::vector<double>{12, 15, 20}));
}

TEST_F(SimRunLoopTest, BlockingCallDelaysDueWorkWhichThenRunsByDueTimeThenPostingOrder) {
  std::vector<double> times;
  const auto record = [&](std::string name) {
    return [&, name] {
      ran.push_back(name);
      times.push_back(elapsed());
    };
  };
  loop.post(1, 1.0, record("a at 1.0"));
  loop.post(2, 0.5, record("b at 0.5"));
  loop.post(1, 1.0, record("c at 1.0"));
  loop.post(2, 2.0, record("d at 2.0"));
  loop.post(1, 5.0, record("e at 5.0"));
  loop.post(1, 0.2, [&] {
    ran.push_back("script");
    loop.block(3);
  });
  loop.advance(1);
  EXPECT_EQ(ran,
            (std::vector<std::string>{"script", "b at 0.5", "a at 1.0", "c at 1.0", "d at 2.0"}));
  EXPECT_EQ(times, (std::vector<double>{3.2, 3.2, 3.2, 3.2}));  // overdue work sees the late now
  EXPECT_DOUBLE_EQ(elapsed(), 3.2);
  loop.advance(2);
  EXPECT_EQ(ran.back(), "e at 5.0");
}

TEST_F(SimRunLoopTest, EachTaskSeesItsDueTimeOnBothClocks) {
  Date seen;
  double seenUptime = 0;
  loop.post(1, 2.5, [&] {
    seen = clocks.now();
    seenUptime = clocks.uptime();
    loop.post(1, 0, [&] { ran.push_back("queued without delay"); });
  });
  loop.advance(10);
  EXPECT_EQ(seen, Date(1002.5));
  EXPECT_EQ(seenUptime, 2.5);
  EXPECT_EQ(ran, (std::vector<std::string>{"queued without delay"}));
  EXPECT_EQ(clocks.now(), Date(1010));
}

// A program showing the world in real time paces the clocks; a person's key stops a move short
// at the moment it came, and what the key does then runs at that moment, before later work.
TEST_F(SimRunLoopTest, APacedMoveStoppedShortRunsWhatWasQueuedMeanwhileInItsPlace) {
  std::vector<double> times;
  std::vector<double> asked;
  loop.post(1, 10, [&] {
    ran.push_back("task at 10");
    times.push_back(elapsed());
  });
  bool keyPressed = false, moving = false;
  clocks.setPacer([&](double awake) {
    if (moving) return awake;  // the key's own move
    asked.push_back(awake);
    if (keyPressed || awake < 4) return awake;
    keyPressed = true;
    moving = true;
    clocks.runUntil(4);  // the key came at 4 s
    moving = false;
    loop.post(1, 0, [&] {
      ran.push_back("key at 4");
      times.push_back(elapsed());
    });
    loop.post(1, 1, [&] {
      ran.push_back("its work at 5");
      times.push_back(elapsed());
    });
    return clocks.awake();
  });
  loop.advance(20);
  EXPECT_EQ(ran, (std::vector<std::string>{"key at 4", "its work at 5", "task at 10"}));
  EXPECT_EQ(times, (std::vector<double>{4, 5, 10}));
  EXPECT_EQ(asked.front(), 10) << "the pacer is asked for the next task's due time";
  EXPECT_DOUBLE_EQ(elapsed(), 20);
  clocks.setPacer(nullptr);

  // Unpaced, runUntil reaches its time in one move however the pacer answered before.
  clocks.setPacer([&](double awake) { return std::min(awake, clocks.awake() + 1); });
  clocks.runUntil(23);
  EXPECT_DOUBLE_EQ(elapsed(), 23) << "runUntil takes as many paced moves as it needs";
  clocks.setPacer(nullptr);
}

// A person's keys split a move into many small ones, as the real clock happens to stand; the
// wall clock still ends where one move would have taken it, not a hair before the minute.
TEST_F(SimRunLoopTest, AMoveSplitIntoManyPacedMovesEndsAtTheSameWallTime) {
  clocks.setWall(Date(1000.1));
  double step = 0.0137;
  clocks.setPacer([&](double awake) {
    step = step * 1.37 > 0.9 ? 0.0137 : step * 1.37;
    return std::min(awake, clocks.awake() + step);
  });
  loop.advance(59.9);
  clocks.setPacer(nullptr);
  EXPECT_EQ(clocks.now(), Date(1000.1) + 59.9);
  EXPECT_GE(clocks.now(), Date(1060));
}

TEST_F(SimRunLoopTest, SettleRunsOnlyWhatIsDue) {
  loop.post(1, 0, [&] {
    ran.push_back("now");
    loop.post(1, 0, [&] { ran.push_back("then"); });
  });
  loop.post(1, 0.1, [&] { ran.push_back("later"); });
  loop.settle();
  EXPECT_EQ(ran, (std::vector<std::string>{"now", "then"}));
  EXPECT_EQ(elapsed(), 0);
}

TEST_F(SimRunLoopTest, SleepMovesWallTimeOnlyAndSettingTheClockMovesNoTimer) {
  loop.post(1, 10, [&] { ran.push_back("after 10 s awake"); });
  clocks.sleep(8 * 3600);
  clocks.setWall(clocks.now() - 60);
  loop.settle();
  EXPECT_TRUE(ran.empty());
  EXPECT_EQ(clocks.now(), Date(1000 + 8 * 3600 - 60));
  EXPECT_EQ(clocks.uptime(), 0);
  EXPECT_EQ(clocks.bootTime(), Date(1000));
  loop.advance(10);
  EXPECT_EQ(ran.size(), 1u);
  EXPECT_EQ(clocks.now(), Date(1000 + 8 * 3600 - 50));
}

TEST_F(SimRunLoopTest, InvalidatedOrDroppedTimersStopTickingAndLeaveTheLiveList) {
  int own = 0;
  std::unique_ptr<Timer> selfStopping;
  selfStopping = loop.scheduleRepeating(1, 1, [&] {
    if (++own == 2) selfStopping->invalidate();
  });
  int dropped = 0;
  auto toDrop = loop.scheduleRepeating(1, 2, [&] { ++dropped; });
  int other = 0;
  const auto otherClient = loop.scheduleRepeating(2, 5, [&] { ++other; });
  EXPECT_EQ(loop.liveTimers(1), (std::vector<double>{1, 2}));

  loop.advance(2);  // the 2 s tick is due now, but the handle goes first
  toDrop.reset();
  loop.advance(10);
  EXPECT_EQ(own, 2);
  EXPECT_EQ(dropped, 1);
  EXPECT_FALSE(selfStopping->isValid());
  EXPECT_TRUE(loop.liveTimers(1).empty());
  EXPECT_EQ(loop.liveTimers(2), (std::vector<double>{5}));
  EXPECT_EQ(other, 2);
}

TEST_F(SimRunLoopTest, TasksCarryTheirClientAndAnEndedClientsWorkNeverRuns) {
  std::vector<ClientId> clients;
  loop.post(1, 1, [&] { clients.push_back(loop.currentClient()); });
  loop.post(2, 1, [&] { clients.push_back(loop.currentClient()); });
  loop.post(2, 2, [&] { clients.push_back(loop.currentClient()); });
  const auto timer = loop.scheduleRepeating(2, 1, [&] { clients.push_back(-2); });
  loop.advance(1.5);
  loop.endClient(2);
  loop.post(2, 0, [&] { clients.push_back(-3); });
  loop.advance(5);
  EXPECT_EQ(clients, (std::vector<ClientId>{1, 2, -2}));
  EXPECT_EQ(loop.currentClient(), desktopClient);
  EXPECT_FALSE(timer->isValid());
}

}  // namespace
TEST_F(SimRunLoopTest, BackgroundWorkBlockedInACallRunsAgainWhenWokenAndHandsBack) {
  const ClientId client = 1;
  const auto main = loop.loopFor(client);
  std::vector<std::string> seen;
  bool answered = false;
  EXPECT_FALSE(loop.inBackground());
  EXPECT_THROW(loop.waitInBackground("prompt"), std::logic_error) << "the main thread never blocks";
  main->background([&] {
    EXPECT_TRUE(loop.inBackground());
    seen.push_back("query");
    if (!answered) loop.waitInBackground("prompt");
    main->afterDelay(0, [&] {
      EXPECT_FALSE(loop.inBackground());
      seen.push_back("main");
    });
  });
  EXPECT_TRUE(seen.empty()) << "never inside the call that queues it";
  loop.settle();
  EXPECT_EQ(seen, std::vector<std::string>{"query"});
  EXPECT_EQ(loop.waitingCount(client), 1u);
  EXPECT_EQ(loop.wake("another prompt"), 0u);
  loop.advance(5);
  EXPECT_EQ(seen.size(), 1u) << "blocked until woken";

  answered = true;
  EXPECT_EQ(loop.wake("prompt"), 1u);
  loop.settle();
  EXPECT_EQ(seen, (std::vector<std::string>{"query", "query", "main"}));
  EXPECT_EQ(loop.waitingCount(client), 0u);

  // An ended client's blocked work is dropped.
  answered = false;
  main->background([&] { loop.waitInBackground("prompt"); });
  loop.settle();
  loop.endClient(client);
  EXPECT_EQ(loop.waitingCount(client), 0u);
  EXPECT_EQ(loop.wake("prompt"), 0u);
}

}  // namespace palewick
