#include "Platform/UI/Observable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Sim/SimDesktop.h"
#include "Platform/UI/HostingView.h"
#include "UITestSupport.h"

namespace palewick::ui {
namespace {

class Model : public ObservableObject {
 public:
  std::vector<std::string> log;
  Published<int> count{
      *this, 0, [this](const int& old) {
        log.push_back("did set " + std::to_string(old) + " -> " + std::to_string(count.get()));
      }};
};

TEST(ObservableTest, ImmediateSinkSeesTheOldValueAndRunLoopSinkTheNew) {
  testing::ManualQueue main;
  Model model;
  auto now =
      model.onWillChange([&] { model.log.push_back("now " + std::to_string(*model.count)); });
  auto later = model.onChange(
      main.queue(), [&] { model.log.push_back("later " + std::to_string(*model.count)); });
  model.count = 1;
  main.runUntilIdle();
  EXPECT_EQ(model.log, (std::vector<std::string>{"now 0", "did set 0 -> 1", "later 1"}));
}

TEST(ObservableTest, EveryAssignmentAnnouncesAlsoOfAnEqualValue) {
  Model model;
  int heard = 0;
  auto sink = model.onWillChange([&] { ++heard; });
  model.count = 0;
  model.count = 0;
  EXPECT_EQ(heard, 2);
  EXPECT_EQ(model.log.size(), 2u);  // the did-set step runs each time too
}

TEST(ObservableTest, ChangeSignalSentWithoutAStore) {
  testing::ManualQueue main;
  Model model;
  int heard = 0;
  auto sink = model.onChange(main.queue(), [&] { ++heard; });
  model.sendChange();
  main.runUntilIdle();
  EXPECT_EQ(heard, 1);
  EXPECT_TRUE(model.log.empty());
}

TEST(ObservableTest, ReleasedSubscriptionHearsNothingAlsoWhenADeliveryWasQueued) {
  testing::ManualQueue main;
  Model model;
  int heard = 0;
  auto sink = model.onChange(main.queue(), [&] { ++heard; });
  model.count = 1;
  sink.reset();
  model.count = 2;
  main.runUntilIdle();
  EXPECT_EQ(heard, 0);
}

TEST(ObservableTest, BindingsStoredAndComputed) {
  Model model;
  Binding<int> stored = model.count.binding();
  stored.set(5);
  EXPECT_EQ(*model.count, 5);
  Binding<bool> computed([&] { return *model.count > 3; },
                         [&](bool on) { model.count = on ? 10 : 0; });
  EXPECT_TRUE(computed.get());
  computed.set(false);
  EXPECT_EQ(*model.count, 0);
}

TEST(ObservableTest, HostingViewRedrawsOnceForABurstAndReadsTheNewValues) {
  testing::ManualQueue main;
  Model model;
  std::vector<int> seen;
  HostingView host(
      [&] {
        seen.push_back(*model.count);
        return text(std::to_string(*model.count));
      },
      main.queue());
  host.observe(model);
  model.count = 1;
  model.count = 2;
  model.sendChange();
  model.count = 3;
  EXPECT_EQ(main.pending(), 1u);
  main.runUntilIdle();
  EXPECT_EQ(host.redrawCount(), 2);  // the first drawing and one redraw
  EXPECT_EQ(seen, (std::vector<int>{0, 3}));
  model.count = 4;
  main.runUntilIdle();
  EXPECT_EQ(host.redrawCount(), 3);
}

TEST(ObservableTest, OnTheSimulatedRunLoopABurstGivesOneRedrawAfterTheStores) {
  SimDesktop desktop;
  RunLoop& runLoop = desktop.addClient().services().runLoop;
  const MainQueue mainQueue = [&](std::function<void()> work) {
    runLoop.afterDelay(0, std::move(work));
  };
  Model model;
  std::vector<int> seen;
  HostingView host(
      [&] {
        seen.push_back(*model.count);
        return text(std::to_string(*model.count));
      },
      mainQueue);
  host.observe(model);
  std::vector<int> delivered;
  auto later = model.onChange(mainQueue, [&] { delivered.push_back(*model.count); });
  model.count = 1;
  model.count = 2;
  EXPECT_EQ(host.redrawCount(), 1);  // nothing runs inside the assignments
  desktop.settle();
  EXPECT_EQ(seen, (std::vector<int>{0, 2}));
  EXPECT_EQ(delivered, (std::vector<int>{2, 2}));  // one delivery per announcement
}

}  // namespace
}  // namespace palewick::ui
