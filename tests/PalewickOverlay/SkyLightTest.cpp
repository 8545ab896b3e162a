#include "PalewickOverlay/SkyLight.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Sim/SimDesktop.h"
#include "Platform/Sim/SimDynamicLoader.h"
#include "Platform/Sim/SimSkyLight.h"
#include "Platform/Sim/SimWindowServer.h"

namespace palewick {
namespace {

using Bridge = WindowServerBridge;

extern "C" void recordNothing(std::uint32_t, void*, std::int64_t, void*) {}

class SkyLightTest : public ::testing::Test {
 protected:
  SimWindowServer server;
  SimDesktop desktop;
  SimSkyLight& bridge = desktop.add(std::make_unique<SimSkyLight>(server, desktop.runLoop()));
  SimDynamicLoader loader{&bridge, nullptr};
};

TEST_F(SkyLightTest, AvailableOnlyWithEveryFunctionLookedUpInOrderUntilTheFirstMissing) {
  struct Case {
    const char* missing;  // null: the framework itself; "" nothing
    bool available;
    std::vector<const char*> lookedUp;
  };
  const std::vector<const char*> all{Bridge::mainConnectionID, Bridge::getWindowBounds,
                                     Bridge::registerNotifyProc,
                                     Bridge::requestNotificationsForWindows};
  const Case cases[] = {
      {"", true, all},
      {nullptr, false, {}},
      {Bridge::mainConnectionID, false, {Bridge::mainConnectionID}},
      {Bridge::getWindowBounds, false, {Bridge::mainConnectionID, Bridge::getWindowBounds}},
      {Bridge::registerNotifyProc,
       false,
       {Bridge::mainConnectionID, Bridge::getWindowBounds, Bridge::registerNotifyProc}},
      {Bridge::requestNotificationsForWindows, false, all},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.missing == nullptr ? "framework" : c.missing);
    SimSkyLight knobs(server, desktop.runLoop());
    if (c.missing == nullptr) {
      knobs.setFrameworkPresent(false);
    } else if (*c.missing != '\0') {
      knobs.setSymbolMissing(c.missing, true);
    }
    SimDynamicLoader counting(&knobs, nullptr);
    SkyLight skyLight(counting);
    EXPECT_EQ(skyLight.isAvailable(), c.available);
    EXPECT_EQ(skyLight.isAvailable(), c.available);
    for (const char* name : all) {
      const bool expected = std::find(c.lookedUp.begin(), c.lookedUp.end(),
                                      std::string_view(name)) != c.lookedUp.end();
      EXPECT_EQ(counting.lookups(name), expected ? 1U : 0U) << name;
    }
    EXPECT_EQ(counting.opens(Bridge::frameworkPath), 1U);
  }
}

TEST_F(SkyLightTest, WithoutTheFrameworkEveryCallAnswersNotThereAndTheOpeningIsNotRetried) {
  bridge.setFrameworkPresent(false);
  SkyLight skyLight(loader);
  const std::vector<std::int64_t> windows{1, 2};
  EXPECT_FALSE(skyLight.isAvailable());
  EXPECT_EQ(skyLight.onEvent(SkyLight::windowClosed, &recordNothing), 1000);
  EXPECT_EQ(skyLight.requestEvents(windows), 1000);
  EXPECT_EQ(skyLight.bounds(5), std::nullopt);
  bridge.setFrameworkPresent(true);
  EXPECT_FALSE(skyLight.isAvailable());
  EXPECT_EQ(loader.opens(Bridge::frameworkPath), 1U);
  EXPECT_TRUE(bridge.registrations().empty());
}

TEST_F(SkyLightTest, WithoutTheRequestFunctionRegisteringStillWorks) {
  bridge.setSymbolMissing(Bridge::requestNotificationsForWindows, true);
  SkyLight skyLight(loader);
  const std::vector<std::int64_t> windows{1, 2};
  EXPECT_FALSE(skyLight.isAvailable());
  EXPECT_EQ(skyLight.onEvent(SkyLight::windowMoved, &recordNothing), 0);
  ASSERT_EQ(bridge.registrations().size(), 1U);
  EXPECT_EQ(bridge.registrations()[0].event, 806U);
  EXPECT_EQ(bridge.registrations()[0].context, nullptr);
  EXPECT_EQ(skyLight.requestEvents(windows), 1000);
  EXPECT_TRUE(bridge.requests().empty());
}

TEST_F(SkyLightTest, RequestsPassTheNumbersInOrderAndAnEmptyListWithCountZero) {
  SkyLight skyLight(loader);
  const std::vector<std::int64_t> windows{300, 101, 4294967295};
  EXPECT_EQ(skyLight.requestEvents(windows), 0);
  EXPECT_EQ(skyLight.requestEvents({}), 0);
  ASSERT_EQ(bridge.requests().size(), 2U);
  EXPECT_EQ(bridge.requests()[0].windows, (std::vector<std::uint32_t>{300, 101, 4294967295U}));
  EXPECT_TRUE(bridge.requests()[1].windows.empty());
  EXPECT_EQ(bridge.requests()[0].connection, bridge.requests()[1].connection);
  EXPECT_EQ(loader.lookups(Bridge::mainConnectionID), 1U);
}

TEST_F(SkyLightTest, BoundsComeFromTheWindowServerAndAreAbsentOnAnyFailure) {
  const auto window = server.open({.ownerPID = 501, .bounds = Rect(100.5, 80, 1200, 800)});
  const auto other = server.open({.ownerPID = 501, .bounds = Rect(0, 0, 10, 10)});
  bridge.setBoundsFail(other, true);
  SkyLight skyLight(loader);
  EXPECT_EQ(skyLight.bounds(window), Rect(100.5, 80, 1200, 800));
  EXPECT_EQ(skyLight.bounds(other), std::nullopt);
  EXPECT_EQ(skyLight.bounds(9999), std::nullopt);  // unknown: not a zero rectangle
  server.close(window);
  EXPECT_EQ(skyLight.bounds(window), std::nullopt);
  EXPECT_EQ(loader.opens(Bridge::frameworkPath), 1U);
  EXPECT_EQ(loader.lookups(Bridge::getWindowBounds), 1U);
}

TEST_F(SkyLightTest, WithoutTheConnectionFunctionBoundsAndRequestsFail) {
  bridge.setSymbolMissing(Bridge::mainConnectionID, true);
  const auto window = server.open({.ownerPID = 501, .bounds = Rect(0, 0, 10, 10)});
  SkyLight skyLight(loader);
  const std::vector<std::int64_t> windows{window};
  EXPECT_EQ(skyLight.bounds(window), std::nullopt);
  EXPECT_EQ(skyLight.requestEvents(windows), 1000);
  EXPECT_EQ(skyLight.onEvent(SkyLight::windowReordered, &recordNothing), 0);
}

TEST(SkyLightOnThisMachineTest, TheSystemLoaderFindsNoBridge) {
  SystemDynamicLoader loader;
  SkyLight skyLight(loader);
  EXPECT_FALSE(skyLight.isAvailable());
  EXPECT_EQ(skyLight.onEvent(SkyLight::windowHidden, &recordNothing), 1000);
  EXPECT_EQ(skyLight.bounds(1), std::nullopt);
}

}  // namespace
}  // namespace palewick
