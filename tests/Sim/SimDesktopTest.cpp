#include "Platform/Sim/SimDesktop.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace palewick {
namespace {

constexpr std::string_view allNames[] = {
    NotificationName::didLaunchApplication,   NotificationName::didTerminateApplication,
    NotificationName::didActivateApplication, NotificationName::didHideApplication,
    NotificationName::didUnhideApplication,   NotificationName::screensDidSleep,
    NotificationName::screensDidWake,         NotificationName::sessionDidResignActive,
    NotificationName::sessionDidBecomeActive, NotificationName::willPowerOff,
};
constexpr std::string_view distributedNames[] = {NotificationName::screenIsLocked,
                                                 NotificationName::screenIsUnlocked};

// A client that writes down every delivery it gets: the name without its platform prefix and
// suffix, the application's name, and whether the workspace still lists it as live then.
struct Listener {
  Listener(SimDesktop& desktop, SimClient& client) {
    auto& services = client.services();
    const auto record = [this, &services](const Notification& notification) {
      std::string name = notification.name;
      for (const std::string_view affix : {"NSWorkspace", "Notification", "com.apple."}) {
        if (const auto at = name.find(affix); at != std::string::npos) name.erase(at, affix.size());
      }
      if (notification.application) {
        name += " " + notification.application->localizedName().value_or("?");
        if (notification.application->isTerminated()) name += " (terminated)";
      }
      const auto front = services.workspace.frontmostApplication();
      name += " front=" + (front ? front->localizedName().value_or("?") : std::string("none"));
      seen.push_back(name);
    };
    for (const auto name : allNames) {
      tokens.push_back(services.workspaceNotifications.addObserver(name, record));
    }
    for (const auto name : distributedNames) {
      tokens.push_back(services.distributedNotifications.addObserver(name, record));
    }
    (void)desktop;
  }
  std::vector<ObserverToken> tokens;
  std::vector<std::string> seen;
};

// A world with Chrome and Safari installed.
struct World {
  World() {
    desktop.start(Date(10'000), 7200, "Europe/Berlin");
    desktop.install("com.google.Chrome", "Google Chrome");
    desktop.install("com.apple.Safari", "Safari");
  }
  std::int32_t launch(const char* id, bool background = false) {
    SimDesktop::Launch launch;
    launch.bundleIdentifier = id;
    launch.background = background;
    return desktop.launch(launch)->processIdentifier();
  }

  SimDesktop desktop;
};

class SimDesktopTest : public ::testing::Test, public World {};

TEST_F(SimDesktopTest, EachActionPostsItsNotificationsInOrderAfterTheWorldChanged) {
  struct Case {
    const char* action;
    std::function<void(World&, std::int32_t chrome, std::int32_t safari)> run;
    std::vector<std::string> seen;
  };
  const Case cases[] = {
      {"launch",
       [](auto& t, auto, auto) { t.launch("com.google.Chrome"); },
       {"DidLaunchApplication Google Chrome front=Google Chrome",
        "DidActivateApplication Google Chrome front=Google Chrome"}},
      {"launch in the background",
       [](auto& t, auto, auto) { t.launch("com.google.Chrome", true); },
       {"DidLaunchApplication Google Chrome front=Safari"}},
      {"quit the frontmost app",
       [](auto& t, auto, auto safari) { t.desktop.quit(safari); },
       {"DidTerminateApplication Safari (terminated) front=Google Chrome",
        "DidActivateApplication Google Chrome front=Google Chrome"}},
      {"quit a background app",
       [](auto& t, auto chrome, auto) { t.desktop.quit(chrome); },
       {"DidTerminateApplication Google Chrome (terminated) front=Safari"}},
      {"hide the frontmost app",
       [](auto& t, auto, auto safari) { t.desktop.hide(safari); },
       {"DidHideApplication Safari front=Google Chrome",
        "DidActivateApplication Google Chrome front=Google Chrome"}},
      {"activate a hidden app",
       [](auto& t, auto chrome, auto) {
         t.desktop.hide(chrome);
         t.desktop.settle();
         t.desktop.activate(chrome);
       },
       {"DidHideApplication Google Chrome front=Safari",
        "DidUnhideApplication Google Chrome front=Google Chrome",
        "DidActivateApplication Google Chrome front=Google Chrome"}},
      {"activate the frontmost app again",
       [](auto& t, auto, auto safari) { t.desktop.activate(safari); },
       {}},
      {"displays, lock, session, power-off",
       [](auto& t, auto, auto) {
         t.desktop.displaysSleep();
         t.desktop.displaysWake();
         t.desktop.lockScreen();
         t.desktop.unlockScreen();
         t.desktop.switchSessionAway();
         t.desktop.switchSessionBack();
         t.desktop.powerOff();
       },
       {"ScreensDidSleep front=Safari", "ScreensDidWake front=Safari",
        "screenIsLocked front=Safari", "screenIsUnlocked front=Safari",
        "SessionDidResignActive front=Safari", "SessionDidBecomeActive front=Safari",
        "WillPowerOff front=Safari"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    World t;
    const auto chrome = t.launch("com.google.Chrome");
    const auto safari = t.launch("com.apple.Safari");  // frontmost
    Listener listener(t.desktop, t.desktop.addClient());
    c.run(t, chrome, safari);
    t.desktop.settle();
    EXPECT_EQ(listener.seen, c.seen);
  }
}

TEST_F(SimDesktopTest, QuitAppStaysListedAsTerminatedForTheListingLag) {
  const auto chrome = launch("com.google.Chrome");
  desktop.quit(chrome, 1.5);
  desktop.advance(1.0);
  const auto listed = desktop.workspace().runningApplications("com.google.Chrome");
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_TRUE(listed[0]->isTerminated());
  EXPECT_EQ(desktop.workspace().frontmostApplication(), nullptr);
  desktop.advance(0.5);
  EXPECT_TRUE(desktop.workspace().runningApplications("com.google.Chrome").empty());
  EXPECT_THROW(desktop.quit(chrome), std::invalid_argument);
}

TEST_F(SimDesktopTest, RelaunchWithinTheListingLagListsBothAndActionsReachTheLiveOne) {
  SimDesktop::Launch launch;
  launch.bundleIdentifier = "com.google.Chrome";
  launch.pid = 700;
  const auto first = desktop.launch(launch);
  desktop.quit(700, 1.5);
  const auto second = desktop.launch(launch);
  EXPECT_EQ(desktop.workspace().runningApplications("com.google.Chrome").size(), 2u);
  desktop.hide(700);
  EXPECT_TRUE(second->isHidden());
  EXPECT_FALSE(first->isHidden());
  desktop.advance(2);
  EXPECT_EQ(desktop.workspace().runningApplications("com.google.Chrome"),
            (std::vector<RunningApp>{second}));
}

TEST_F(SimDesktopTest, AProcessStartedAgainGetsANewPidUnlessOneIsNamed) {
  SimDesktop::Launch chrome;
  chrome.bundleIdentifier = "com.google.Chrome";
  const auto first = desktop.launch(chrome)->processIdentifier();
  desktop.quit(first, 0);
  desktop.advance(1);  // no longer listed
  SimDesktop::Launch named = chrome;
  named.pid = first + 1;
  desktop.launch(named);
  const auto again = desktop.launch(chrome)->processIdentifier();
  EXPECT_EQ(first, 501);
  EXPECT_EQ(again, 503);  // neither the quit one's pid nor the named one's
  desktop.quit(again, 0);
  desktop.advance(1);
  named.pid = again;
  EXPECT_EQ(desktop.launch(named)->processIdentifier(), again);
}

TEST_F(SimDesktopTest, LaunchTakesInstalledNameAndLocationAndTheGivenDetails) {
  SimDesktop::Launch first;
  first.bundleIdentifier = "com.google.Chrome";
  first.launchedSecondsAgo = 600;
  first.pid = 700;
  desktop.launch(first);
  SimDesktop::Launch second;
  second.bundleIdentifier = "com.google.Chrome";
  second.launchedSecondsAgo = std::nullopt;
  second.listFirst = true;
  second.policy = ActivationPolicy::accessory;
  desktop.launch(second);
  const auto listed = desktop.workspace().runningApplications();
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0]->launchDate(), std::nullopt);
  EXPECT_EQ(listed[0]->processIdentifier(), 501);
  EXPECT_EQ(listed[0]->activationPolicy(), ActivationPolicy::accessory);
  EXPECT_EQ(listed[1]->launchDate(), Date(10'000 - 600));
  EXPECT_EQ(listed[1]->localizedName(), "Google Chrome");
  EXPECT_EQ(listed[1]->bundleURL(), "/Applications/Google Chrome.app");
  EXPECT_EQ(desktop.workspace().urlForApplication("com.apple.Safari"), "/Applications/Safari.app");
  EXPECT_EQ(desktop.workspace().urlForApplication("com.brave.Browser"), std::nullopt);
  EXPECT_THROW(desktop.launch(first), std::invalid_argument);  // pid 700 is taken
}

TEST_F(SimDesktopTest, EveryClientGetsEachDeliveryAsItsOwnTaskAndRemovedObserversNothing) {
  auto& first = desktop.addClient();
  auto& second = desktop.addClient({.pid = 900, .variables = {}});
  EXPECT_NE(first.pid(), second.pid());
  EXPECT_EQ(second.services().environment.processId(), 900);
  std::vector<std::string> deliveries;
  auto firstToken = first.services().workspaceNotifications.addObserver(
      NotificationName::didLaunchApplication, [&](const Notification&) {
        deliveries.push_back("first in " + std::to_string(desktop.runLoop().currentClient()));
      });
  auto secondToken = second.services().workspaceNotifications.addObserver(
      NotificationName::didLaunchApplication, [&](const Notification& notification) {
        deliveries.push_back("second in " + std::to_string(desktop.runLoop().currentClient()));
        EXPECT_EQ(notification.application->bundleIdentifier(), "com.google.Chrome");
      });
  const auto before = desktop.runLoop().tasksRun();
  launch("com.google.Chrome", true);
  desktop.settle();
  EXPECT_EQ(desktop.runLoop().tasksRun() - before, 2u);
  EXPECT_EQ(deliveries, (std::vector<std::string>{"first in " + std::to_string(first.id()),
                                                  "second in " + std::to_string(second.id())}));
  launch("com.apple.Safari", true);
  firstToken.reset();  // removed after the post, before the delivery ran
  desktop.endClient(second.id());
  desktop.settle();
  EXPECT_EQ(deliveries.size(), 2u);
}

TEST_F(SimDesktopTest, SystemSleepDeliversSleepBeforeTheJumpAndWakeAfterWithUptimeStopped) {
  auto& client = desktop.addClient();
  std::vector<double> wallAt;
  const auto note = [&](const Notification&) {
    wallAt.push_back(client.services().clock.now().secondsSinceReferenceDate());
  };
  auto asleep =
      client.services().workspaceNotifications.addObserver(NotificationName::screensDidSleep, note);
  auto awake =
      client.services().workspaceNotifications.addObserver(NotificationName::screensDidWake, note);
  desktop.systemSleep(8 * 3600);
  desktop.settle();
  EXPECT_EQ(wallAt, (std::vector<double>{10'000, 10'000 + 8 * 3600}));
  EXPECT_EQ(client.services().environment.secondsSinceBoot(), 7200);
  EXPECT_EQ(client.services().environment.bootTime(), Date(10'000 - 7200));
}

TEST_F(SimDesktopTest, PowerOffAsksEveryClientToTerminateHalfASecondLater) {
  auto& client = desktop.addClient();
  const auto pid = client.pid();
  int terminated = 0;
  client.setTerminationHandler([&] { ++terminated; });
  desktop.powerOff();
  desktop.advance(0.4);
  EXPECT_EQ(terminated, 0);
  desktop.advance(0.1);
  EXPECT_EQ(terminated, 1);
  EXPECT_TRUE(desktop.clients().empty());
  EXPECT_TRUE(desktop.workspace().process(pid)->isTerminated());
}

// A component sees each action before the workspace announces it.
TEST_F(SimDesktopTest, ComponentsReactBeforeTheActionIsAnnounced) {
  struct Recorder final : DesktopComponent {
    SimDesktop& desktop;
    explicit Recorder(SimDesktop& d) : desktop(d) {}
    void processQuitting(SimProcess& process) override {
      desktop.note("closing the windows of " + process.label());
      EXPECT_FALSE(process.isTerminated());
    }
    void processHiding(SimProcess& process) override {
      desktop.note("hiding the windows of " + process.label());
    }
  };
  desktop.add(std::make_unique<Recorder>(desktop));
  EXPECT_NE(desktop.find<Recorder>(), nullptr);
  const auto chrome = launch("com.google.Chrome");
  desktop.hide(chrome);
  desktop.quit(chrome);
  std::vector<std::string> events;
  for (const auto& entry : desktop.transcript().entries()) events.push_back(entry.text);
  ASSERT_GE(events.size(), 6u);
  EXPECT_EQ(events[2], "hiding the windows of Google Chrome");
  EXPECT_EQ(events[3].find("workspace posts NSWorkspaceDidHideApplicationNotification"), 0u);
  EXPECT_EQ(events[4], "closing the windows of Google Chrome");
  EXPECT_EQ(events[5].find("workspace posts NSWorkspaceDidTerminateApplicationNotification"), 0u);
}

}  // namespace
}  // namespace palewick
