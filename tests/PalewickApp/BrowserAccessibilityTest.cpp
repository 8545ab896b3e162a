#include "PalewickApp/BrowserAccessibility.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PalewickApp/BrowserCatalog.h"
#include "Platform/Sim/SimAccessibility.h"
#include "Platform/Sim/SimDesktop.h"

namespace palewick {
namespace {

using Element = SimAccessibility::Element;

struct BrowserAccessibilityTest : ::testing::Test {
  BrowserAccessibilityTest() {
    desktop.install("com.google.Chrome", "Google Chrome");
    SimDesktop::Launch launch;
    launch.bundleIdentifier = "com.google.Chrome";
    launch.pid = 700;
    desktop.launch(launch);
  }
  SimAccessibility& service() { return *desktop.find<SimAccessibility>(); }
  std::unique_ptr<BrowserAccessibility> make() {
    return std::make_unique<BrowserAccessibility>(
        *BrowserCatalog::browser("com.google.Chrome"),
        [this](const std::string& bundleID, const std::string& name) {
          passed.push_back(bundleID + " " + name);
        },
        client.services().accessibility);
  }
  std::size_t registrations() {
    std::size_t count = 0;
    for (const auto name : {AXName::focusedWindowChanged, AXName::mainWindowChanged,
                            AXName::windowCreated, AXName::titleChanged}) {
      count += service().registrations(700, name);
    }
    return count;
  }

  SimDesktop desktop;
  SimClient& client = desktop.addClient();
  std::vector<std::string> passed;
};

TEST_F(BrowserAccessibilityTest, WithoutTrustItStaysInactiveUntilAStartAfterTrustIsGranted) {
  auto observer = make();
  observer->start(700);
  EXPECT_FALSE(observer->isActive());
  EXPECT_EQ(service().observers(700), 0u);
  service().setTrusted(true);
  service().windowCreated(700, 100);
  desktop.settle();
  EXPECT_TRUE(passed.empty());
  observer->start(700);
  EXPECT_TRUE(observer->isActive());
  EXPECT_EQ(registrations(), 4u);
  EXPECT_EQ(desktop.runLoop().sourceCount(client.id()), 1u);
}

TEST_F(BrowserAccessibilityTest, TitleChangesPassOnlyForWindowsAndTheOtherThreeAlways) {
  service().setTrusted(true);
  auto observer = make();
  observer->start(700);
  struct Case {
    const char* what;
    std::string_view name;
    Element element;
    bool withRefcon;
    bool passes;
  };
  const Case cases[] = {
      {"a window's title", AXName::titleChanged, Element::window(700, 100), true, true},
      {"a web area's title", AXName::titleChanged, Element::webArea(700, 100), true, false},
      {"a title without a role", AXName::titleChanged, {700, 5, std::nullopt}, true, false},
      {"a title whose role is a number",
       AXName::titleChanged,
       {700, 6, plist::Value{std::int64_t{1}}},
       true,
       false},
      {"a title whose role is AXWindow in other case",
       AXName::titleChanged,
       {700, 7, plist::Value{std::string("axwindow")}},
       true,
       false},
      {"a new window", AXName::windowCreated, {700, 5, std::nullopt}, true, true},
      {"focus", AXName::focusedWindowChanged, Element::webArea(700, 100), true, true},
      {"main window", AXName::mainWindowChanged, {700, 5, std::nullopt}, true, true},
      {"no reference", AXName::windowCreated, Element::window(700, 100), false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    passed.clear();
    service().post(700, c.name, c.element, c.withRefcon);
    desktop.settle();
    const auto expected = c.passes
                              ? std::vector<std::string>{"com.google.Chrome " + std::string(c.name)}
                              : std::vector<std::string>{};
    EXPECT_EQ(passed, expected);
  }
}

TEST_F(BrowserAccessibilityTest, StartingTwiceLeavesOneRegistrationOfEachNotification) {
  service().setTrusted(true);
  auto observer = make();
  observer->start(700);
  observer->start(700);
  EXPECT_EQ(registrations(), 4u);
  EXPECT_EQ(service().observers(700), 1u);
  service().tabSwitched(700, 100);
  desktop.settle();
  EXPECT_EQ(passed, (std::vector<std::string>{"com.google.Chrome AXTitleChanged"}));
}

TEST_F(BrowserAccessibilityTest, ARefusedObserverOrAnUnsupportedNotificationIsPassedOver) {
  service().setTrusted(true);
  service().refuseObservers(700);
  auto observer = make();
  observer->start(700);
  EXPECT_FALSE(observer->isActive());
  service().refuseObservers(700, false);
  service().setUnsupported(700, std::string(AXName::mainWindowChanged));
  observer->start(700);
  EXPECT_TRUE(observer->isActive());
  EXPECT_EQ(registrations(), 3u);
  service().windowCreated(700, 100);
  desktop.settle();
  EXPECT_EQ(passed, (std::vector<std::string>{"com.google.Chrome AXWindowCreated",
                                              "com.google.Chrome AXFocusedWindowChanged"}));
}

TEST_F(BrowserAccessibilityTest, ReleasingAnActiveObjectRemovesItsSourceBeforeQueuedCallbacksRun) {
  service().setTrusted(true);
  auto observer = make();
  observer->start(700);
  service().windowCreated(700, 100);
  observer.reset();  // the simulator aborts if a callback could still reach it
  desktop.settle();
  EXPECT_TRUE(passed.empty());
  EXPECT_EQ(desktop.runLoop().sourceCount(client.id()), 0u);
  EXPECT_EQ(service().callbacks(), 0u);
}

TEST_F(BrowserAccessibilityTest, RevokedTrustLeavesAnActiveObjectActive) {
  service().setTrusted(true);
  service().setDeliversWhileUntrusted(true);
  auto observer = make();
  observer->start(700);
  service().setTrusted(false);
  EXPECT_TRUE(observer->isActive());
  service().windowCreated(700, 100);
  desktop.settle();
  EXPECT_EQ(passed.size(), 3u);
}

}  // namespace
}  // namespace palewick
