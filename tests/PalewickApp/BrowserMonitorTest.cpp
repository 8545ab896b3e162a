#include "PalewickApp/BrowserMonitor.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "PalewickApp/BrowserCatalog.h"
#include "Platform/Sim/SimAccessibility.h"
#include "Platform/Sim/SimBrowsers.h"
#include "Platform/Sim/SimDesktop.h"

namespace palewick {
namespace {

constexpr const char* chrome = "com.google.Chrome";
constexpr const char* edge = "com.microsoft.edgemac";
constexpr const char* safari = "com.apple.Safari";

ProbedWindow window(const char* browser, std::int64_t id, std::optional<std::int64_t> number = {}) {
  ProbedWindow made{{browser, id}, std::nullopt, std::string("example.com")};
  if (number) made.screenWindow = ForeignWindow{*number, {}, true};
  return made;
}

std::vector<std::string> keys(const std::vector<ProbedWindow>& windows) {
  std::vector<std::string> described;
  for (const auto& each : windows) described.push_back(each.key.description());
  return described;
}

// The automation side as the monitor sees it: a permission status and an answer per browser,
// processes in cool-down, and every call in order.
struct FakeProbing final : BrowserProbing {
  std::int32_t permissionToAutomate(const Browser& browser) override {
    calls.push_back("check " + browser.name);
    const auto found = permission.find(browser.bundleID);
    return found == permission.end() ? 0 : found->second;
  }
  bool isCoolingDown(const RunningApplication& app) const override {
    return cooling.contains(app.processIdentifier());
  }
  BrowserReading read(const Browser& browser, const RunningApplication& app,
                      const Pairings& previous) override {
    calls.push_back("probe " + browser.name + " pid " + std::to_string(app.processIdentifier()));
    lastPrevious = previous;
    const auto found = answers.find(browser.bundleID);
    return found == answers.end() ? BrowserReading::windows({}) : found->second;
  }

  std::map<std::string, std::int32_t> permission;
  std::map<std::string, BrowserReading> answers;
  std::set<std::int32_t> cooling;
  std::vector<std::string> calls;
  Pairings lastPrevious;
};

// A desktop with three browsers and an editor installed, one client, and a monitor over it that
// writes every change text and callback down.
struct World {
  World() {
    desktop.start(Date(700'000'000), 3600, "Europe/Berlin");
    desktop.install(chrome, "Google Chrome");
    desktop.install(edge, "Microsoft Edge");
    desktop.install(safari, "Safari");
    desktop.install("com.apple.TextEdit", "TextEdit");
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
  BrowserMonitor& start() {
    monitor = std::make_unique<BrowserMonitor>(client.services(), probing);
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
  SimAccessibility& accessibility() { return *desktop.find<SimAccessibility>(); }
  std::vector<std::string> take() { return std::exchange(seen, {}); }

  SimDesktop desktop;
  SimClient& client = desktop.addClient();
  FakeProbing probing;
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
  auto& m = start();
  probing.answers[chrome] = BrowserReading::windows({window(chrome, 1)});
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
  EXPECT_EQ(probing.calls,
            (std::vector<std::string>{"check Google Chrome", "probe Google Chrome pid 701",
                                      "probe Google Chrome pid 701"}));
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
  auto& m = start();
  probing.permission[safari] = -1743;
  probing.answers[chrome] = BrowserReading::windows({window(chrome, 1)});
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
  (void)chromePid;
}

TEST_F(BrowserMonitorTest, StatusIsNotAllowedOnlyWhenEveryRunningBrowserRefused) {
  launch(chrome, 60, true);
  launch(safari, 60, true);
  auto& m = start();
  EXPECT_EQ(m.status(), Status::running());
  probing.permission[safari] = -1743;
  m.read();
  EXPECT_EQ(m.status(), Status::running());
  probing.answers[chrome] = BrowserReading::notAllowed();
  m.read();
  EXPECT_EQ(m.status(), Status::notAllowed(*BrowserCatalog::browser(chrome)));
  EXPECT_EQ(m.notAllowed(), (std::vector<Browser>{*BrowserCatalog::browser(chrome),
                                                  *BrowserCatalog::browser(safari)}));
  EXPECT_NE(m.status(), Status::notAllowed(*BrowserCatalog::browser(safari)));
}

TEST_F(BrowserMonitorTest, APermissionRevokedBetweenTheCheckAndTheRunIsCheckedAgainNextTime) {
  launch(chrome, 60, true, 700);
  auto& m = start();
  probing.answers[chrome] = BrowserReading::windows({window(chrome, 1, 4000)});
  m.read();
  m.read();  // the process passed the check once
  EXPECT_EQ(keys(m.windows()), std::vector<std::string>{"com.google.Chrome#1"});
  probing.answers[chrome] = BrowserReading::notAllowed();  // the run is refused
  m.read();
  EXPECT_TRUE(m.windows().empty());
  EXPECT_EQ(m.status(), Status::notAllowed(*BrowserCatalog::browser(chrome)));
  probing.permission[chrome] = -1743;
  m.read();
  EXPECT_EQ(m.status(), Status::notAllowed(*BrowserCatalog::browser(chrome)));
  probing.permission.clear();
  probing.answers[chrome] = BrowserReading::windows({window(chrome, 2)});
  m.read();
  EXPECT_EQ(m.status(), Status::running());
  EXPECT_EQ(keys(m.windows()), std::vector<std::string>{"com.google.Chrome#2"});
  EXPECT_EQ(probing.calls,
            (std::vector<std::string>{"check Google Chrome", "probe Google Chrome pid 700",
                                      "probe Google Chrome pid 700", "probe Google Chrome pid 700",
                                      "check Google Chrome", "check Google Chrome",
                                      "probe Google Chrome pid 700"}));
}

TEST_F(BrowserMonitorTest, NoAnswerKeepsTheReadingAndCoolDownSkipsSilently) {
  launch(chrome, 60, true, 700);
  auto& m = start();
  probing.answers[chrome] =
      BrowserReading::windows({window(chrome, 1, 4000), window(chrome, 1, 4001)});
  probing.permission[chrome] = -1743;
  m.read();
  EXPECT_EQ(m.notAllowed().size(), 1u);
  probing.permission.clear();
  m.read();
  take();
  probing.answers[chrome] = BrowserReading::noAnswer();
  m.read();
  EXPECT_EQ(take(), std::vector<std::string>{"Google Chrome did not answer"});
  EXPECT_EQ(keys(m.windows()),
            (std::vector<std::string>{"com.google.Chrome#1", "com.google.Chrome#1"}));
  // The first of two windows with one key gives the earlier pairing.
  EXPECT_EQ(probing.lastPrevious, (BrowserProbing::Pairings{{{chrome, 1}, 4000}}));

  probing.cooling.insert(700);
  probing.permission[chrome] = -1743;  // never asked while cooling down
  const auto calls = probing.calls.size();
  m.read();
  EXPECT_EQ(probing.calls.size(), calls);
  EXPECT_EQ(take(), std::vector<std::string>{});
  EXPECT_EQ(keys(m.windows()).size(), 2u);
  EXPECT_TRUE(m.notAllowed().empty());
}

TEST_F(BrowserMonitorTest, ACoolingBrowserThatRefusedBeforeLeavesTheRefusingList) {
  launch(chrome, 60, true, 700);
  auto& m = start();
  probing.permission[chrome] = -1743;
  m.read();
  EXPECT_EQ(m.status(), Status::notAllowed(*BrowserCatalog::browser(chrome)));
  probing.cooling.insert(700);
  m.read();
  EXPECT_TRUE(m.notAllowed().empty());
  EXPECT_EQ(m.status(), Status::running());
}

TEST_F(BrowserMonitorTest, WindowsPutTheFrontBrowserFirstThenTheLastActiveThenCatalogOrder) {
  const auto chromePid = launch(chrome, 60, true);
  const auto edgePid = launch(edge, 60, true);
  const auto safariPid = launch(safari, 60, true);
  const auto text = launch("com.apple.TextEdit");
  auto& m = start();
  probing.answers[chrome] = BrowserReading::windows({window(chrome, 1), window(chrome, 2)});
  probing.answers[edge] = BrowserReading::windows({window(edge, 3)});
  probing.answers[safari] = BrowserReading::windows({window(safari, 4)});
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
  (void)chromePid;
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

// The monitor over the desktop's own browsers: real scripts, permissions and windows.
struct OnTheDesktop : World {
  OnTheDesktop() {
    desktop.windowServer().addScreen({0, 0, 1512, 982});
    browsers().setPermission(chrome, SimBrowsers::Permission::allowed);
    browsers().setPermission(safari, SimBrowsers::Permission::allowed);
  }
  SimBrowsers& browsers() { return *desktop.find<SimBrowsers>(); }
  BrowserMonitor& startOwn() {
    monitor = std::make_unique<BrowserMonitor>(client.services());
    monitor->onChange = [this](const std::string& text) { seen.push_back(text); };
    monitor->onBrowserQuit = [this](const Browser& browser) {
      seen.push_back("quit " + browser.name);
    };
    monitor->onSessionEnd = [this] { seen.push_back("session end"); };
    monitor->start();
    return *monitor;
  }
  std::vector<std::string> hosts() const {
    std::vector<std::string> found;
    for (const auto& each : monitor->windows()) {
      found.push_back(each.key.description() + " " + each.host.value_or("-") +
                      (each.screenWindow ? " paired" : ""));
    }
    return found;
  }
};

class BrowserMonitorOnTheDesktopTest : public ::testing::Test, public OnTheDesktop {};

TEST_F(BrowserMonitorOnTheDesktopTest,
       APermissionRevokedAfterTheCheckEmptiesTheReadingUntilGranted) {
  const auto chromePid = launch(chrome, 60, true);
  desktop.windowServer().open({.ownerPID = chromePid,
                               .bounds = {100, 80, 1200, 800},
                               .tab = "https://youtube.com/watch?v=a"});
  auto& m = startOwn();
  m.read();
  EXPECT_EQ(hosts(), std::vector<std::string>{"com.google.Chrome#100 youtube.com paired"});
  EXPECT_EQ(browsers().scriptRuns(chrome), 1);

  browsers().setPermission(chrome, SimBrowsers::Permission::denied);  // after the check passed
  m.read();
  EXPECT_EQ(browsers().scriptRuns(chrome), 2);
  EXPECT_TRUE(hosts().empty());
  EXPECT_EQ(m.status(), Status::notAllowed(*BrowserCatalog::browser(chrome)));
  m.read();  // checked again, and refused without a run
  EXPECT_EQ(browsers().scriptRuns(chrome), 2);
  EXPECT_EQ(m.notAllowed(), std::vector<Browser>{*BrowserCatalog::browser(chrome)});

  browsers().setPermission(chrome, SimBrowsers::Permission::allowed);
  m.read();
  EXPECT_EQ(hosts(), std::vector<std::string>{"com.google.Chrome#100 youtube.com paired"});
  EXPECT_EQ(m.status(), Status::running());
}

TEST_F(BrowserMonitorOnTheDesktopTest, AHungBrowserKeepsItsReadingAndIsLeftAloneWhileCoolingDown) {
  const auto chromePid = launch(chrome, 60, true);
  desktop.windowServer().open(
      {.ownerPID = chromePid, .bounds = {100, 80, 1200, 800}, .tab = "https://example.com/"});
  auto& m = startOwn();
  m.read();
  take();
  browsers().setBehaviour(chrome, SimBrowsers::hung());
  m.read();
  EXPECT_EQ(take(), std::vector<std::string>{"Google Chrome did not answer"});
  EXPECT_EQ(hosts(), std::vector<std::string>{"com.google.Chrome#100 example.com paired"});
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

TEST_F(BrowserMonitorOnTheDesktopTest, OnlyTheLastBrowserQuittingEndsTheSessionAndEveryWindowGoes) {
  accessibility().setTrusted(true);
  const auto chromePid = launch(chrome, 60, true);
  const auto safariPid = launch(safari, 30, true);
  desktop.windowServer().open(
      {.ownerPID = safariPid, .bounds = {0, 0, 800, 600}, .tab = "https://news.example/"});
  auto& m = startOwn();
  m.read();
  take();
  desktop.quit(chromePid);
  desktop.advance(1.5);
  EXPECT_EQ(take(), std::vector<std::string>{"quit Google Chrome"});
  EXPECT_TRUE(m.sessionStart().has_value());
  desktop.quit(safariPid);  // closes its windows first
  desktop.advance(1.5);
  EXPECT_EQ(take(), (std::vector<std::string>{"quit Safari", "session end"}));
  EXPECT_EQ(m.status(), Status::noBrowser());
  EXPECT_TRUE(m.windows().empty());
  EXPECT_EQ(desktop.runLoop().sourceCount(client.id()), 0u);
}

}  // namespace
}  // namespace palewick
