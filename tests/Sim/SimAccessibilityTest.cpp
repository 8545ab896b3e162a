#include "Platform/Sim/SimAccessibility.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Sim/SimDesktop.h"

namespace palewick {
namespace {

// What a callback saw: the notification, the role of its element, whether a reference came,
// and the client whose task it ran in.
struct Heard {
  std::vector<std::string> seen;
  static SimDesktop* desktop;
};
SimDesktop* Heard::desktop = nullptr;

// What callbacks without a reference saw.
Heard& fallback() {
  static Heard heard;
  return heard;
}

void record(const AXObserverRef&, const AXUIElementRef& element, std::string_view notification,
            void* refcon) {
  auto& heard = *static_cast<Heard*>(refcon ? refcon : &fallback());
  std::optional<plist::Value> role;
  auto& services = Heard::desktop->client(Heard::desktop->runLoop().currentClient())->services();
  services.accessibility.copyAttributeValue(element, AXName::roleAttribute, role);
  const std::string* text = role ? role->string() : nullptr;
  heard.seen.push_back(std::string(notification) + " on " + (text ? *text : "?") +
                       (refcon ? "" : " without reference") + " in client " +
                       std::to_string(Heard::desktop->runLoop().currentClient()));
}

struct SimAccessibilityTest : ::testing::Test {
  SimAccessibilityTest() {
    Heard::desktop = &desktop;
    desktop.install("com.google.Chrome", "Google Chrome");
    SimDesktop::Launch launch;
    launch.bundleIdentifier = "com.google.Chrome";
    launch.pid = 700;
    desktop.launch(launch);
    service().setTrusted(true);
  }
  SimAccessibility& service() { return *desktop.find<SimAccessibility>(); }
  Accessibility& ax() { return client.services().accessibility; }
  // An observer of pid 700 registered for `names` on the application, its source added.
  AXObserverRef observe(std::vector<std::string_view> names, Heard& heard) {
    AXObserverRef observer;
    EXPECT_EQ(ax().observerCreate(700, &record, observer), AXErrorCode::success);
    const auto application = ax().createApplication(700);
    for (const auto name : names) {
      EXPECT_EQ(ax().observerAddNotification(observer, application, name, &heard),
                AXErrorCode::success);
    }
    ax().addSourceToMainRunLoop(ax().observerGetRunLoopSource(observer));
    return observer;
  }
  void stop(const AXObserverRef& observer) {
    ax().removeSourceFromMainRunLoop(ax().observerGetRunLoopSource(observer));
  }

  SimDesktop desktop;
  SimClient& client = desktop.addClient();
};

TEST_F(SimAccessibilityTest, DesktopActionsPostTheirNotificationsInOrderAsTasksOfTheClient) {
  Heard heard;
  const auto observer = observe({AXName::focusedWindowChanged, AXName::mainWindowChanged,
                                 AXName::windowCreated, AXName::titleChanged},
                                heard);
  const std::string in = " in client " + std::to_string(client.id());
  service().windowCreated(700, 120);
  service().tabSwitched(700, 120, true);
  service().windowRaised(700, 121);
  service().titleChanged({700, 9, std::nullopt});
  service().post(700, AXName::titleChanged, {700, 10, plist::Value{std::int64_t{3}}}, false);
  EXPECT_TRUE(heard.seen.empty());  // nothing runs inside the action
  desktop.settle();
  EXPECT_EQ(heard.seen, (std::vector<std::string>{
                            "AXWindowCreated on AXWindow" + in,
                            "AXFocusedWindowChanged on AXWindow" + in,
                            "AXMainWindowChanged on AXWindow" + in,
                            "AXTitleChanged on AXWindow" + in,
                            "AXTitleChanged on AXWebArea" + in,
                            "AXFocusedWindowChanged on AXWindow" + in,
                            "AXMainWindowChanged on AXWindow" + in,
                            "AXTitleChanged on ?" + in,
                        }));
  EXPECT_EQ(fallback().seen,
            (std::vector<std::string>{"AXTitleChanged on ? without reference" + in}));
  stop(observer);
}

TEST_F(SimAccessibilityTest, WindowServerChangesPostWhatTheAppWouldTell) {
  Heard heard;
  const auto observer = observe({AXName::focusedWindowChanged, AXName::mainWindowChanged,
                                 AXName::windowCreated, AXName::titleChanged},
                                heard);
  auto& windows = desktop.windowServer();
  const std::string in = " in client " + std::to_string(client.id());
  const auto run = [&](auto&& action) {
    heard.seen.clear();
    action();
    desktop.settle();
    return heard.seen;
  };
  SimWindowServer::WindowNumber first = 0, second = 0;
  EXPECT_EQ(run([&] {
              first = windows.open({.ownerPID = 700, .bounds = {0, 0, 800, 600}});
            }),
            (std::vector<std::string>{"AXWindowCreated on AXWindow" + in,
                                      "AXFocusedWindowChanged on AXWindow" + in,
                                      "AXMainWindowChanged on AXWindow" + in}));
  EXPECT_EQ(run([&] {
              second = windows.open(
                  {.ownerPID = 700, .bounds = {50, 50, 800, 600}, .tab = "https://a.example/"});
            }).size(),
            3u);
  const std::vector<std::string> focus = {"AXFocusedWindowChanged on AXWindow" + in,
                                          "AXMainWindowChanged on AXWindow" + in};
  EXPECT_EQ(run([&] { windows.raise(first); }), focus);
  EXPECT_EQ(run([&] { windows.raise(first); }), std::vector<std::string>{});
  EXPECT_EQ(run([&] { windows.setTab(second, "https://b.example/"); }),
            (std::vector<std::string>{"AXTitleChanged on AXWindow" + in,
                                      "AXTitleChanged on AXWebArea" + in}));
  service().setTabSwitchRetitlesWebArea(false);
  EXPECT_EQ(run([&] { windows.setTab(second, std::nullopt); }),
            (std::vector<std::string>{"AXTitleChanged on AXWindow" + in}));
  EXPECT_EQ(run([&] { windows.setTitle(first, "Inbox"); }),
            (std::vector<std::string>{"AXTitleChanged on AXWindow" + in}));
  EXPECT_EQ(run([&] { windows.minimize(first); }), std::vector<std::string>{});
  EXPECT_EQ(run([&] { windows.restore(first); }), focus);
  EXPECT_EQ(run([&] { windows.close(first); }), std::vector<std::string>{});
  // Windows of no live process, and desktop elements, post nothing.
  EXPECT_EQ(run([&] {
              windows.open({.ownerPID = 999, .bounds = {0, 0, 10, 10}});
              windows.open({.ownerPID = 700, .bounds = {0, 0, 10, 10}, .desktopElement = true});
            }),
            std::vector<std::string>{});
  stop(observer);
}

TEST_F(SimAccessibilityTest, OnlySourcesInTheMainRunLoopDeliverAndQueuedSignalsDieWithRemoval) {
  Heard heard;
  AXObserverRef observer;
  ASSERT_EQ(ax().observerCreate(700, &record, observer), AXErrorCode::success);
  ax().observerAddNotification(observer, ax().createApplication(700), AXName::windowCreated,
                               &heard);
  service().windowCreated(700, 100);  // the source is not in the run loop yet
  desktop.settle();
  EXPECT_TRUE(heard.seen.empty());

  const auto source = ax().observerGetRunLoopSource(observer);
  EXPECT_EQ(source, ax().observerGetRunLoopSource(observer));
  ax().addSourceToMainRunLoop(source);
  ax().addSourceToMainRunLoop(source);
  EXPECT_EQ(desktop.runLoop().sourceCount(client.id()), 1u);
  service().windowCreated(700, 101);
  ax().removeSourceFromMainRunLoop(source);  // the queued delivery must not reach the reference
  desktop.settle();
  EXPECT_TRUE(heard.seen.empty());
  EXPECT_EQ(service().callbacks(), 0u);
  EXPECT_EQ(desktop.runLoop().sourceCount(client.id()), 0u);
}

TEST_F(SimAccessibilityTest, ReleasingAnObserverWhoseSourceIsStillInTheRunLoopIsFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        Heard heard;
        auto observer = observe({AXName::windowCreated}, heard);
        observer.reset();
      },
      "released while its run-loop source is in the main run loop");
}

TEST_F(SimAccessibilityTest, FaultsTrustAndAttributesGiveThePlatformsStatuses) {
  Heard heard;
  AXObserverRef observer;
  service().refuseObservers(700);
  EXPECT_EQ(ax().observerCreate(700, &record, observer), AXErrorCode::cannotComplete);
  EXPECT_EQ(observer, nullptr);
  service().refuseObservers(700, false);
  ASSERT_EQ(ax().observerCreate(700, &record, observer), AXErrorCode::success);

  const auto application = ax().createApplication(700);
  service().setUnsupported(700, "AXTitleChanged");
  EXPECT_EQ(ax().observerAddNotification(observer, application, AXName::titleChanged, &heard),
            AXErrorCode::notificationUnsupported);
  EXPECT_EQ(ax().observerAddNotification(observer, application, AXName::windowCreated, &heard),
            AXErrorCode::success);
  EXPECT_EQ(ax().observerAddNotification(observer, application, AXName::windowCreated, &heard),
            AXErrorCode::notificationAlreadyRegistered);
  EXPECT_EQ(ax().observerAddNotification(observer, ax().createApplication(701),
                                         AXName::windowCreated, &heard),
            AXErrorCode::illegalArgument);
  EXPECT_EQ(service().registrations(700, AXName::windowCreated), 1u);
  EXPECT_EQ(service().registrations(700, AXName::titleChanged), 0u);

  std::optional<plist::Value> role;
  EXPECT_EQ(ax().copyAttributeValue(application, "AXRole", role), AXErrorCode::success);
  EXPECT_EQ(role, plist::Value{std::string("AXApplication")});
  EXPECT_EQ(ax().copyAttributeValue(application, "AXTitle", role),
            AXErrorCode::attributeUnsupported);

  EXPECT_TRUE(ax().isProcessTrustedWithOptions(false));
  service().setTrusted(false);
  EXPECT_FALSE(ax().isProcessTrusted());
  EXPECT_FALSE(ax().isProcessTrustedWithOptions(false));
  EXPECT_EQ(service().prompts(), 0);
  EXPECT_FALSE(ax().isProcessTrustedWithOptions(true));
  EXPECT_EQ(service().prompts(), 1);
  EXPECT_EQ(ax().observerAddNotification(observer, application, AXName::mainWindowChanged, &heard),
            AXErrorCode::apiDisabled);
  EXPECT_EQ(ax().copyAttributeValue(application, "AXRole", role), AXErrorCode::apiDisabled);
}

TEST_F(SimAccessibilityTest, RevokedTrustSilencesObserversUnlessTheKnobLetsThemHear) {
  Heard heard;
  const auto observer = observe({AXName::windowCreated}, heard);
  service().setTrusted(false);
  service().post(700, AXName::windowCreated, SimAccessibility::Element::window(700, 100));
  desktop.settle();
  EXPECT_TRUE(heard.seen.empty());
  service().setDeliversWhileUntrusted(true);
  service().post(700, AXName::windowCreated, SimAccessibility::Element::window(700, 100));
  desktop.settle();
  EXPECT_EQ(heard.seen.size(), 1u);  // its role cannot be read without trust
  EXPECT_EQ(heard.seen[0].rfind("AXWindowCreated on ?", 0), 0u);
  stop(observer);
}

TEST_F(SimAccessibilityTest, AnObserverHearsOnlyTheProcessItWasMadeFor) {
  Heard heard;
  const auto observer = observe({AXName::windowCreated}, heard);
  desktop.quit(700);
  EXPECT_THROW(service().windowCreated(700, 100), std::invalid_argument);
  SimDesktop::Launch again;
  again.bundleIdentifier = "com.google.Chrome";
  again.pid = 700;
  desktop.launch(again);
  service().windowCreated(700, 100);
  desktop.settle();
  EXPECT_TRUE(heard.seen.empty());
  stop(observer);
}

TEST_F(SimAccessibilityTest, AnEndingClientsSourcesLeaveTheRunLoop) {
  Heard heard;
  auto observer = observe({AXName::windowCreated}, heard);
  service().windowCreated(700, 100);
  desktop.endClient(client.id());
  desktop.settle();
  EXPECT_TRUE(heard.seen.empty());
  observer.reset();  // no longer in any run loop: released quietly
}

TEST(SimRunLoopSourceTest, ASourceDeliversOnlyWhileInItsClientsRunLoop) {
  SimDesktop desktop;
  auto& client = desktop.addClient();
  auto& loop = desktop.runLoop();
  const auto source = std::make_shared<SimRunLoopSource>(client.id());
  std::vector<ClientId> ran;
  const auto work = [&] { ran.push_back(loop.currentClient()); };
  EXPECT_FALSE(loop.signal(source, work));
  loop.addSource(source);
  EXPECT_TRUE(loop.signal(source, work));
  EXPECT_TRUE(loop.signal(source, work));
  loop.removeSource(source);
  loop.addSource(source);  // back in, but the signals made before the removal stay dropped
  desktop.settle();
  EXPECT_TRUE(ran.empty());
  EXPECT_TRUE(loop.signal(source, work));
  desktop.settle();
  EXPECT_EQ(ran, std::vector<ClientId>{client.id()});

  desktop.endClient(client.id());
  EXPECT_FALSE(source->isScheduled());
  loop.addSource(source);  // an ended client's loop takes none
  EXPECT_FALSE(source->isScheduled());
  EXPECT_FALSE(loop.signal(source, work));
}

}  // namespace
}  // namespace palewick
