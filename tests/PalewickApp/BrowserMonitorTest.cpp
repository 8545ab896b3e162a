#include "PalewickApp/BrowserMonitor.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "PalewickApp/BrowserCatalog.h"
#include "PalewickApp/BrowserProbe.h"
#include "Platform/Sim/SimAccessibility.h"
#include "Platform/Sim/SimBrowsers.h"
#include "Platform/Sim/SimDesktop.h"

namespace palewick {
namespace {

constexpr const char* chrome = "com.google.Chrome";
constexpr const char* edge = "com.microsoft.edgemac";
constexpr const char* safari = "com.apple.Safari";

std::vector<std::string> keys(const std::vector<ProbedWindow>& windows) {
  std::vector<std::string> described;
  for (const auto& each : windows) described.push_back(each.key.description());
  return described;
}

// A desktop with a screen, three browsers whose automation is allowed and an editor installed,
// one client, and a monitor over it that writes every change text and callback down.
struct World {
  World() {
    desktop.start(Date(700'000'000), 3600, "Europe/Berlin");
    desktop.windowServer().addScreen({0, 0, 1512, 982});
    desktop.install(chrome, "Google Chrome");
    desktop.install(edge, "Microsoft Edge");
    desktop.install(safari, "Safari");
    desktop.install("com.apple.TextEdit", "TextEdit");
    for (const char* browser : {chrome, edge, safari}) {
      browsers().setPermission(browser, SimBrowsers::Permission::allowed);
    }
  }
  ~World() { monitor.reset(); }

  std::int32_t launch(const char* id, std::optional<double> ago = 0, bool background = false,
                      std::optional<std::int32_t> pid = {}) {
    SimDesktop::Launch launch;
    launch.bundleIdentifier = id;
    launch.launchedSecondsAgo = ago;
    launch.background = background;
    launch.pid = pid;
    return desktop.launch(launch)->processIdentifier();
  }
  // A window of process `pid` that scripts know as `scriptID`, its tab showing `tab`.
  SimWindowServer::WindowNumber window(std::int32_t pid, std::int64_t scriptID,
                                       std::string tab = "https://example.com/") {
    const double offset = 20.0 * static_cast<double>(desktop.windowServer().windows().size());
    return desktop.windowServer().open({.ownerPID = pid,
                                        .bounds = {100 + offset, 80 + offset, 800, 600},
                                        .tab = std::move(tab),
                                        .scriptID = scriptID});
  }
  BrowserMonitor& start() {
    monitor = std::make_unique<BrowserMonitor>(client.services());
    monitor->onChange = [this](const std::string& text) { seen.push_back(text); };
    monitor->onBrowserQuit = [this](const Browser& browser) {
      seen.push_back("quit " + browser.name);
    };
    monitor->onSessionEnd = [this] {
      seen.push_back(std::string("session end, start ") +
                     (monitor->sessionStart() ? "present" : "absent"));
    };
    monitor->start();
    return *monitor;
  }
  // The monitor's windows: key, host and the window-server window each is paired with.
  std::vector<std::string> hosts() const {
    std::vector<std::string> found;
    for (const auto& each : monitor->windows()) {
      found.push_back(
          each.key.description() + " " + each.host.value_or("-") +
          (each.screenWindow ? " at " + std::to_string(each.screenWindow->number) : ""));
    }
    return found;
  }
  SimAccessibility& accessibility() { return *desktop.find<SimAccessibility>(); }
  SimBrowsers& browsers() { return *desktop.find<SimBrowsers>(); }
  std::int64_t runs(const char* browser) { return browsers().scriptRuns(browser); }
  std::int64_t checks(const char* browser) { return browsers().permissionQueries(browser); }
  std::vector<std::string> take() { return std::exchange(seen, {}); }

  SimDesktop desktop;
  SimClient& client = desktop.addClient();
  std::unique_ptr<BrowserMonitor> monitor;
  std::vector<std::string> seen;
};

class BrowserMonitorTest : public ::testing::Test, public World {};

using Status = BrowserMonitor::Status;

TEST_F(BrowserMonitorTest, StartOpensTheRunningBrowsersInCatalogOrderWithTheEarliestLaunch) {
  launch(safari, 600);
  launch(chrome, 60);
  launch("com.apple.TextEdit", 6000);
  auto& m = start();
  EXPECT_EQ(take(), (std::vector<std::string>{"Google Chrome is open", "Safari is open"}));
  EXPECT_EQ(m.sessionStart(), Date(700'000'000 - 600));
  EXPECT_EQ(m.status(), Status::running());
}

TEST_F(BrowserMonitorTest, SessionStartIsNowWhenNoBrowserHasALaunchDate) {
  launch(chrome, std::nullopt);
  desktop.advance(5);
  EXPECT_EQ(start().sessionStart(), Date(700'000'005));
}

TEST_F(BrowserMonitorTest, WorkspaceNotificationsGiveTheirTextsOnlyForCatalogBrowsers) {
  const auto chromePid = launch(chrome, 60, true);
  auto& m = start();
  take();
  const auto text = launch("com.apple.TextEdit");
  SimDesktop::Launch anonymous;
  anonymous.bundleIdentifier.reset();
  desktop.launch(anonymous);
  desktop.settle();
  desktop.activate(chromePid);
  desktop.hide(chromePid);
  desktop.unhide(chromePid);
  desktop.activate(text);
  desktop.hide(text);
  desktop.settle();
  EXPECT_EQ(take(),
            (std::vector<std::string>{"Google Chrome became active", "Google Chrome was hidden",
                                      "Google Chrome was shown"}));
  // A second launch notification for an observed browser says nothing.
  launch(chrome, 0, true);
  desktop.settle();
  EXPECT_EQ(take(), std::vector<std::string>{});
  EXPECT_EQ(m.status(), Status::running());
}

TEST_F(BrowserMonitorTest, ABrowserLaunchedLaterOpensAndKeepsTheSessionStart) {
  launch(chrome, 60);
  auto& m = start();
  const auto first = m.sessionStart();
  desktop.advance(10);
  launch(safari, 0);
  desktop.settle();
  EXPECT_EQ(take(), (std::vector<std::string>{"Google Chrome is open", "Safari is open",
                                              "Safari became active"}));
  EXPECT_EQ(m.sessionStart(), first);
}

TEST_F(BrowserMonitorTest, TheLastBrowserQuittingEndsTheSessionASecondAfterItsTermination) {
  const auto chromePid = launch(chrome, 60);
  window(chromePid, 1);
  auto& m = start();
  m.read();
  take();
  desktop.quit(chromePid);
  desktop.advance(0.9);
  EXPECT_EQ(take(), std::vector<std::string>{});
  EXPECT_EQ(keys(m.windows()), std::vector<std::string>{});  // no live instance: not running
  desktop.advance(0.2);
  EXPECT_EQ(take(), (std::vector<std::string>{"quit Google Chrome", "session end, start absent"}));
  EXPECT_EQ(m.sessionStart(), std::nullopt);
  EXPECT_EQ(m.status(), Status::noBrowser());
  EXPECT_EQ(accessibility().observers(chromePid), 0u);

  // The next launch starts a new session and a new observer.
  launch(chrome, 0);
  desktop.settle();
  EXPECT_EQ(take(),
            (std::vector<std::string>{"Google Chrome is open", "Google Chrome became active"}));
  EXPECT_EQ(m.sessionStart(), desktop.clocks().now());
}

TEST_F(BrowserMonitorTest, AQuitIsHandledOnlyWhenNoInstanceIsLeftASecondLater) {
  struct Case {
    const char* what;
    double lag;
    bool secondInstance;
    bool relaunch;
    std::vector<std::string> seen;
  };
  const Case cases[] = {
      {"listed a while, gone",
       0.3,
       false,
       false,
       {"quit Google Chrome", "session end, start absent"}},
      {"still listed as terminated",
       1.5,
       false,
       false,
       {"quit Google Chrome", "session end, start absent"}},
      {"a second instance runs", 0.3, true, false, {}},
      {"started again within the second", 0.3, false, true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    World t;
    const auto first = t.launch(chrome, 60, true);
    if (c.secondInstance) t.launch(chrome, 30, true);
    t.start();
    t.take();
    t.desktop.quit(first, c.lag);
    if (c.relaunch) {
      t.desktop.advance(0.5);
      t.launch(chrome, 0, true);
    }
    t.desktop.advance(2);
    EXPECT_EQ(t.take(), c.seen);
    EXPECT_EQ(t.monitor->sessionStart().has_value(), c.seen.empty());
  }
}

TEST_F(BrowserMonitorTest, ARelaunchWithinTheSecondIsObservedFromTheNextReading) {
  accessibility().setTrusted(true);
  const auto first = launch(chrome, 60, true, 700);
  auto& m = start();
  take();
  desktop.quit(first);
  desktop.advance(0.5);
  const auto second = launch(chrome, 0, true, 701);
  desktop.advance(2);
  EXPECT_EQ(take(), std::vector<std::string>{});  // no quit, no second start
  accessibility().windowCreated(second, 100);
  desktop.settle();
  EXPECT_EQ(take(), std::vector<std::string>{});  // still the earlier process's observer
  m.read();
  EXPECT_EQ(accessibility().observers(700), 0u);
  EXPECT_EQ(accessibility().observers(701), 1u);
  accessibility().windowCreated(second, 101);
  desktop.settle();
  EXPECT_EQ(take(), (std::vector<std::string>{"Google Chrome reported AXWindowCreated",
                                              "Google Chrome reported AXFocusedWindowChanged",
                                              "Google Chrome reported AXMainWindowChanged"}));
  m.read();  // the observer of the live process is left alone
  EXPECT_EQ(accessibility().observers(701), 1u);
  EXPECT_EQ(accessibility().registrations(701, AXName::windowCreated), 1u);
  EXPECT_TRUE(m.sessionStart().has_value());
  EXPECT_EQ(checks(chrome), 1);  // the new process, once
  EXPECT_EQ(runs(chrome), 2);
}

TEST_F(BrowserMonitorTest, TrustGrantedBetweenTwoReadingsStartsTheObserversAtTheNextOne) {
  const auto chromePid = launch(chrome, 60, true);
  const auto safariPid = launch(safari, 60, true);
  auto& m = start();
  m.read();
  EXPECT_EQ(accessibility().observers(chromePid), 0u);
  accessibility().windowCreated(chromePid, 100);
  desktop.settle();
  take();
  accessibility().setTrusted(true);
  accessibility().windowCreated(chromePid, 101);
  desktop.settle();
  EXPECT_EQ(take(), std::vector<std::string>{});
  m.read();
  EXPECT_EQ(accessibility().registrations(chromePid, AXName::titleChanged), 1u);
  EXPECT_EQ(accessibility().registrations(safariPid, AXName::titleChanged), 1u);
  accessibility().windowCreated(chromePid, 102);
  accessibility().tabSwitched(safariPid, 103, true);
  desktop.settle();
  EXPECT_EQ(take(), (std::vector<std::string>{"Google Chrome reported AXWindowCreated",
                                              "Google Chrome reported AXFocusedWindowChanged",
                                              "Google Chrome reported AXMainWindowChanged",
                                              "Safari reported AXTitleChanged"}));
  m.read();  // active observers are left alone
  EXPECT_EQ(accessibility().observers(chromePid), 1u);
}

TEST_F(BrowserMonitorTest, WindowChangesOfAnObservedBrowserReachOnChangeOnceEach) {
  accessibility().setTrusted(true);
  const auto chromePid = launch(chrome, 60, true);
  start();
  auto& windows = desktop.windowServer();
  const auto first = windows.open({.ownerPID = chromePid, .tab = "https://a.example/"});
  windows.open({.ownerPID = chromePid, .tab = "https://b.example/"});
  desktop.settle();
  take();
  windows.setTab(first, "https://c.example/");  // the window, then its web area
  windows.raise(first);
  desktop.settle();
  EXPECT_EQ(take(), (std::vector<std::string>{"Google Chrome reported AXTitleChanged",
                                              "Google Chrome reported AXFocusedWindowChanged",
                                              "Google Chrome reported AXMainWindowChanged"}));
}

TEST_F(BrowserMonitorTest, AQuittingBrowsersObserverIsStoppedAndItsEntriesDropped) {
  accessibility().setTrusted(true);
  const auto chromePid = launch(chrome, 60, true);
  const auto safariPid = launch(safari, 60, true);
  window(chromePid, 1);
  auto& m = start();
  browsers().setPermission(safari, SimBrowsers::Permission::denied);
  m.read();
  EXPECT_EQ(m.notAllowed(), std::vector<Browser>{*BrowserCatalog::browser(safari)});
  desktop.quit(safariPid);
  desktop.advance(1.0);
  take();
  EXPECT_EQ(accessibility().observers(safariPid), 0u);
  EXPECT_EQ(desktop.runLoop().sourceCount(client.id()), 1u);
  EXPECT_TRUE(m.notAllowed().empty());
  EXPECT_EQ(keys(m.windows()), std::vector<std::string>{"com.google.Chrome#1"});
  EXPECT_EQ(m.status(), Status::running());
}

TEST_F(BrowserMonitorTest, StatusIsNotAllowedOnlyWhenEveryRunningBrowserRefused) {
  launch(chrome, 60, true);
  launch(safari, 60, true);
  auto& m = start();
  EXPECT_EQ(m.status(), Status::running());
  browsers().setPermission(safari, SimBrowsers::Permission::denied);
  m.read();
  EXPECT_EQ(m.status(), Status::running());
  browsers().setPermission(chrome, SimBrowsers::Permission::denied);  // Chrome's run refuses
  m.read();
  EXPECT_EQ(m.status(), Status::notAllowed(*BrowserCatalog::browser(chrome)));
  EXPECT_EQ(m.notAllowed(), (std::vector<Browser>{*BrowserCatalog::browser(chrome),
                                                  *BrowserCatalog::browser(safari)}));
  EXPECT_NE(m.status(), Status::notAllowed(*BrowserCatalog::browser(safari)));
}

TEST_F(BrowserMonitorTest, APermissionRevokedAfterTheCheckEmptiesTheReadingUntilGranted) {
  const auto chromePid = launch(chrome, 60, true);
  const auto shown = window(chromePid, 1, "https://youtube.com/watch?v=a");
  const std::vector<std::string> paired = {"com.google.Chrome#1 youtube.com at " +
                                           std::to_string(shown)};
  auto& m = start();
  m.read();
  m.read();  // the process passed the check once
  EXPECT_EQ(hosts(), paired);
  EXPECT_EQ(checks(chrome), 1);
  EXPECT_EQ(runs(chrome), 2);

  browsers().setPermission(chrome, SimBrowsers::Permission::denied);  // the run is refused
  m.read();
  EXPECT_EQ(runs(chrome), 3);
  EXPECT_TRUE(hosts().empty());
  EXPECT_EQ(m.status(), Status::notAllowed(*BrowserCatalog::browser(chrome)));
  m.read();  // checked again, and refused without a run
  EXPECT_EQ(checks(chrome), 2);
  EXPECT_EQ(runs(chrome), 3);
  EXPECT_EQ(m.notAllowed(), std::vector<Browser>{*BrowserCatalog::browser(chrome)});

  browsers().setPermission(chrome, SimBrowsers::Permission::allowed);
  m.read();
  EXPECT_EQ(m.status(), Status::running());
  EXPECT_EQ(hosts(), paired);
  EXPECT_EQ(checks(chrome), 3);
  EXPECT_EQ(runs(chrome), 4);
}

TEST_F(BrowserMonitorTest, NoAnswerKeepsTheReadingAndCoolDownSkipsSilently) {
  const auto chromePid = launch(chrome, 60, true);
  const auto first = window(chromePid, 1, "https://a.example/");
  const auto second = window(chromePid, 1, "https://b.example/");  // the same key, in front
  auto& m = start();
  browsers().setPermission(chrome, SimBrowsers::Permission::denied);
  m.read();
  EXPECT_EQ(m.notAllowed().size(), 1u);
  browsers().setPermission(chrome, SimBrowsers::Permission::allowed);
  m.read();
  const std::vector<std::string> both = {
      "com.google.Chrome#1 b.example at " + std::to_string(second),
      "com.google.Chrome#1 a.example at " + std::to_string(first)};
  ASSERT_EQ(hosts(), both);
  take();

  browsers().setBehaviour(chrome, SimBrowsers::failing(-1728));
  m.read();
  EXPECT_EQ(take(), std::vector<std::string>{"Google Chrome did not answer"});
  EXPECT_EQ(hosts(), both);
  EXPECT_TRUE(m.notAllowed().empty());

  // While the process cools down it is neither checked nor probed, and nothing is said.
  browsers().setPermission(chrome, SimBrowsers::Permission::denied);
  desktop.advance(BrowserProbe::coolDown - 1);
  m.read();
  EXPECT_EQ(take(), std::vector<std::string>{});
  EXPECT_EQ(runs(chrome), 2);
  EXPECT_EQ(checks(chrome), 2);
  EXPECT_EQ(hosts(), both);
  EXPECT_TRUE(m.notAllowed().empty());

  // Of two windows with one key, the first one's pairing is the earlier pairing handed on: with
  // no frame matching any more, the first row keeps its window and the second has none.
  browsers().setPermission(chrome, SimBrowsers::Permission::allowed);
  browsers().setBehaviour(chrome, SimBrowsers::responsive());
  for (const auto number : {first, second}) {
    browsers().setWindowFault(number,
                              {.kind = SimBrowsers::WindowFault::Kind::offset, .offset = 300});
  }
  desktop.advance(1);
  m.read();
  EXPECT_EQ(hosts(),
            (std::vector<std::string>{"com.google.Chrome#1 b.example at " + std::to_string(second),
                                      "com.google.Chrome#1 a.example"}));
}

TEST_F(BrowserMonitorTest, ACoolingBrowserThatRefusedBeforeLeavesTheRefusingList) {
  const auto later = launch(chrome, 60, true);
  window(later, 1);
  auto& m = start();
  m.read();
  browsers().setBehaviour(chrome, SimBrowsers::failing(-1728));
  m.read();  // `later` cools down
  browsers().setBehaviour(chrome, SimBrowsers::responsive());
  browsers().setPermission(chrome, SimBrowsers::Permission::denied);
  const auto earlier = launch(chrome, 600, true);  // the live instance while it runs
  m.read();
  EXPECT_EQ(m.status(), Status::notAllowed(*BrowserCatalog::browser(chrome)));
  desktop.quit(earlier);
  desktop.advance(2);  // `later` is the live instance again, still cooling down
  const auto runsBefore = runs(chrome);
  m.read();
  EXPECT_EQ(runs(chrome), runsBefore);
  EXPECT_TRUE(m.notAllowed().empty());
  EXPECT_EQ(m.status(), Status::running());
}

TEST_F(BrowserMonitorTest, WindowsPutTheFrontBrowserFirstThenTheLastActiveThenCatalogOrder) {
  const auto chromePid = launch(chrome, 60, true);
  const auto edgePid = launch(edge, 60, true);
  const auto safariPid = launch(safari, 60, true);
  const auto text = launch("com.apple.TextEdit");
  window(chromePid, 2);
  window(chromePid, 1);  // in front of 2
  window(edgePid, 3);
  window(safariPid, 4);
  auto& m = start();
  m.read();
  const std::vector<std::string> catalog = {"com.google.Chrome#1", "com.google.Chrome#2",
                                            "com.microsoft.edgemac#3", "com.apple.Safari#4"};
  EXPECT_EQ(keys(m.windows()), catalog);  // a non-browser in front, none activated yet

  desktop.activate(edgePid);
  desktop.settle();
  desktop.activate(safariPid);  // in front; its activation is not handled yet
  EXPECT_EQ(keys(m.windows()),
            (std::vector<std::string>{"com.apple.Safari#4", "com.microsoft.edgemac#3",
                                      "com.google.Chrome#1", "com.google.Chrome#2"}));
  desktop.settle();  // Safari is in front and was activated last
  EXPECT_EQ(keys(m.windows()),
            (std::vector<std::string>{"com.apple.Safari#4", "com.google.Chrome#1",
                                      "com.google.Chrome#2", "com.microsoft.edgemac#3"}));
  desktop.activate(text);
  desktop.settle();
  EXPECT_EQ(keys(m.windows()),
            (std::vector<std::string>{"com.apple.Safari#4", "com.google.Chrome#1",
                                      "com.google.Chrome#2", "com.microsoft.edgemac#3"}));
  desktop.quit(safariPid);
  desktop.advance(0.5);  // not yet handled, but no longer running
  EXPECT_EQ(keys(m.windows()),
            (std::vector<std::string>{"com.google.Chrome#1", "com.google.Chrome#2",
                                      "com.microsoft.edgemac#3"}));
}

TEST_F(BrowserMonitorTest, AMonitorGoneBeforeItsQuitCheckLeavesNothingBehind) {
  accessibility().setTrusted(true);
  const auto chromePid = launch(chrome, 60, true);
  start();
  take();
  desktop.quit(chromePid);
  desktop.settle();
  monitor.reset();
  desktop.advance(2);
  EXPECT_EQ(take(), std::vector<std::string>{});
  EXPECT_EQ(desktop.runLoop().sourceCount(client.id()), 0u);
}

TEST_F(BrowserMonitorTest, AHungBrowserKeepsItsReadingAndIsLeftAloneWhileCoolingDown) {
  const auto chromePid = launch(chrome, 60, true);
  const auto shown = window(chromePid, 100);
  auto& m = start();
  m.read();
  take();
  browsers().setBehaviour(chrome, SimBrowsers::hung());
  m.read();
  EXPECT_EQ(take(), std::vector<std::string>{"Google Chrome did not answer"});
  EXPECT_EQ(hosts(), std::vector<std::string>{"com.google.Chrome#100 example.com at " +
                                              std::to_string(shown)});
  desktop.advance(10);
  m.read();
  EXPECT_EQ(take(), std::vector<std::string>{});
  EXPECT_EQ(browsers().scriptRuns(chrome), 2);
  browsers().setBehaviour(chrome, SimBrowsers::responsive());
  desktop.advance(20);
  m.read();
  EXPECT_EQ(browsers().scriptRuns(chrome), 3);
  EXPECT_EQ(take(), std::vector<std::string>{});
}

TEST_F(BrowserMonitorTest, OnlyTheLastBrowserQuittingEndsTheSessionAndEveryWindowGoes) {
  accessibility().setTrusted(true);
  const auto chromePid = launch(chrome, 60, true);
  const auto safariPid = launch(safari, 30, true);
  desktop.windowServer().open(
      {.ownerPID = safariPid, .bounds = {0, 0, 800, 600}, .tab = "https://news.example/"});
  auto& m = start();
  m.read();
  take();
  desktop.quit(chromePid);
  desktop.advance(1.5);
  EXPECT_EQ(take(), std::vector<std::string>{"quit Google Chrome"});
  EXPECT_TRUE(m.sessionStart().has_value());
  desktop.quit(safariPid);  // closes its windows first
  desktop.advance(1.5);
  EXPECT_EQ(take(), (std::vector<std::string>{"quit Safari", "session end, start absent"}));
  EXPECT_EQ(m.status(), Status::noBrowser());
  EXPECT_TRUE(m.windows().empty());
  EXPECT_EQ(desktop.runLoop().sourceCount(client.id()), 0u);
}

TEST_F(BrowserMonitorTest, BrowsersQuittingWithinTheSameSecondEndTheSessionOnce) {
  const auto chromePid = launch(chrome, 60);
  const auto safariPid = launch(safari, 30);
  auto& m = start();
  m.read();
  take();
  desktop.quit(chromePid);
  desktop.advance(0.5);
  desktop.quit(safariPid);
  desktop.advance(1.5);
  // Both quit checks find no browser left; only the first ends the session.
  EXPECT_EQ(take(), (std::vector<std::string>{"quit Google Chrome", "session end, start absent",
                                              "quit Safari"}));
  EXPECT_EQ(m.status(), Status::noBrowser());
}

}  // namespace
}  // namespace palewick
