#include "PalewickApp/GrayController.h"
#include "PalewickApp/GrayControllerInspection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "PalewickCore/TrackerSnapshotStore.h"
#include "PalewickOverlay/WindowEvents.h"
#include "Platform/Sim/SimBrowsers.h"
#include "Platform/Sim/SimDesktop.h"
#include "Platform/Sim/SimOwnWindows.h"
#include "Platform/Sim/SimSkyLight.h"
#include "Support/CopyDesktop.h"
#include "Support/Sandbox.h"

namespace palewick {
namespace {

using RulesProblem = GrayController::RulesProblem;

constexpr const char* chrome = "com.google.Chrome";
constexpr const char* safari = "com.apple.Safari";
const std::filesystem::path data = "/data";

// One copy of the application over a simulated desktop in Berlin at 10:00, with its controller
// over the data folder "/data". The copy's own code (start-up, readings asked for at once) runs
// as tasks of its main thread.
class GrayControllerTest : public ::testing::Test {
 protected:
  GrayControllerTest() {
    testing::startInBerlin(desktop);
    desktop.install(chrome, "Google Chrome");
    desktop.install(safari, "Safari");
    desktop.files().createFolder(data);
  }
  ~GrayControllerTest() override { controller.reset(); }

  Date launch(const char* bundleID, std::optional<double> ago) {
    SimDesktop::Launch launch;
    launch.bundleIdentifier = bundleID;
    launch.launchedSecondsAgo = ago;
    const auto process = desktop.launch(launch);
    desktop.find<SimBrowsers>()->setPermission(bundleID, SimBrowsers::Permission::allowed);
    desktop.settle();
    return *process->launchDate();
  }
  GrayController& make() {
    client = &desktop.addClient();
    onMainThread([this] {
      PlatformServices& services = client->services();
      controller =
          std::make_unique<GrayController>(services, RuleStore(data, services.files, services.log));
    });
    return *controller;
  }
  GrayController& start() {
    make();
    onMainThread([this] { controller->start(); });
    return *controller;
  }
  void onMainThread(std::function<void()> work) {
    client->services().runLoop.afterDelay(0, std::move(work));
    desktop.settle();
  }
  std::vector<std::string> lines() {
    std::vector<std::string> all;
    for (const auto line : desktop.transcript().diagnostics(client->id())) all.emplace_back(line);
    return all;
  }
  std::optional<std::string> file(const std::filesystem::path& path) {
    try {
      return desktop.files().readFile(path);
    } catch (const std::exception&) {
      return std::nullopt;
    }
  }

  SimDesktop desktop;
  SimClient* client = nullptr;
  std::unique_ptr<GrayController> controller;
};

TEST_F(GrayControllerTest, ARulesFileThatCannotBeUsedStaysAsItWasAndFreshRulesRun) {
  struct Case {
    const char* fixture;  // null: no file
    std::optional<RulesProblem> problem;
  };
  const Case cases[] = {
      {nullptr, std::nullopt},
      {"Rules/v4-newer.json", RulesProblem::needsNewerApp},
      {"Rules/not-json.json", RulesProblem::unreadable},
      {"Rules/v0-unsupported.json", RulesProblem::unreadable},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture ? c.fixture : "no file");
    controller.reset();
    if (file(data / "rules.json")) desktop.files().removeFile(data / "rules.json");
    std::optional<std::string> bytes;
    if (c.fixture) {
      bytes = testing::readFixture(c.fixture);
      desktop.files().writeFileAtomically(data / "rules.json", *bytes);
    }
    GrayController& made = start();
    EXPECT_EQ(made.rulesProblem(), c.problem);
    EXPECT_TRUE(made.rules().sites.empty());
    onMainThread([&] {
      made.read();
      made.stop();
    });
    if (bytes) {
      EXPECT_EQ(file(data / "rules.json"), bytes);
    } else {
      EXPECT_TRUE(file(data / "rules.json").has_value());
    }
  }
}

// The browsing session of a snapshot goes on after a restart only while the browser that opened
// it runs: its start lies less than 2.0 s from the earliest launch of a running browser.
TEST_F(GrayControllerTest, ASavedSessionContinuesOnlyWithinTwoSecondsOfTheEarliestLaunch) {
  const std::string continues = "restored counts, including this browsing session";
  const std::string hourAndDay = "restored hour and day counts";
  const Date chromeLaunch = launch(chrome, 600);
  const Date safariLaunch = launch(safari, 1200);  // the earliest
  struct Case {
    std::optional<double> fromEarliest;  // absent: the snapshot has no session start
    std::string line;
  };
  const Case cases[] = {
      {0, continues},    {1.5, continues},   {1.9, continues},  {-1.9, continues},
      {2.0, hourAndDay}, {-2.0, hourAndDay}, {600, hourAndDay}, {std::nullopt, hourAndDay},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fromEarliest ? std::to_string(*c.fromEarliest) : "no session start");
    controller.reset();
    std::optional<Date> sessionStart;
    if (c.fromEarliest) sessionStart = safariLaunch + *c.fromEarliest;
    TrackerSnapshotStore(data, desktop.files())
        .save(VisitTracker().snapshot(desktop.clocks().now(), sessionStart));
    start();
    std::vector<std::string> restored;
    for (const auto& line : lines()) {
      if (line.ends_with(continues) || line.ends_with(hourAndDay)) restored.push_back(line);
    }
    ASSERT_EQ(restored.size(), 1U);
    EXPECT_TRUE(restored.front().ends_with(c.line)) << restored.front();
    onMainThread([this] { controller->stop(); });
  }
  EXPECT_LT(safariLaunch, chromeLaunch);
}

TEST_F(GrayControllerTest, NoBrowserRunningOrNoSnapshotRestoresNoSession) {
  start();
  EXPECT_TRUE(lines().empty()) << "no snapshot: nothing restored, nothing logged";
  onMainThread([this] { controller->stop(); });
  controller.reset();
  start();
  ASSERT_FALSE(lines().empty());
  EXPECT_TRUE(lines().back().ends_with(" restored hour and day counts")) << lines().back();
}

// The window-server callback reaches the controller of its own copy, and nobody once that
// controller is gone.
TEST_F(GrayControllerTest, WindowEventsReachOnlyTheRunningControllerOfTheirCopy) {
  GrayController& running = start();
  const auto before = GrayControllerInspection(running).readingsStarted();
  desktop.find<SimSkyLight>()->inject(SkyLight::windowClosed, 4321);
  desktop.advance(1);
  EXPECT_EQ(GrayControllerInspection(running).readingsStarted(), before + 1)
      << "a closed window asks for a reading";
  EXPECT_TRUE(lines().empty()) << "no overlay, no line";

  controller.reset();
  std::uint32_t window = 4321;
  onMainThread([&] { WindowEvents::callback(SkyLight::windowClosed, &window, 4, nullptr); });
  desktop.advance(1);
  EXPECT_TRUE(lines().empty());
}

// Two copies over one desktop: each copy's callback reaches its own controller (not the one
// started last), and nobody once that controller is gone.
TEST_F(GrayControllerTest, AWindowEventOfOneCopyNeverReachesTheOtherCopysController) {
  start();
  std::unique_ptr<GrayController> firstController = std::move(controller);
  GrayController& second = start();
  const auto firstBefore = GrayControllerInspection(*firstController).readingsStarted();
  const auto secondBefore = GrayControllerInspection(second).readingsStarted();
  desktop.find<SimSkyLight>()->inject(SkyLight::windowClosed, 4321);
  desktop.advance(1);
  EXPECT_EQ(GrayControllerInspection(*firstController).readingsStarted(), firstBefore + 1);
  EXPECT_EQ(GrayControllerInspection(second).readingsStarted(), secondBefore + 1);

  firstController.reset();  // the first copy lives on without its controller
  desktop.find<SimSkyLight>()->inject(SkyLight::windowClosed, 4321);
  desktop.advance(1);
  EXPECT_EQ(GrayControllerInspection(second).readingsStarted(), secondBefore + 2);
}

// With no browser and no listed app a day after start runs no task of the copy: no timer, no
// reading.
TEST_F(GrayControllerTest, AnIdleDayRunsNothing) {
  GrayController& idle = start();
  const auto tasks = desktop.runLoop().tasksRun();
  desktop.advance(86'400);
  EXPECT_EQ(desktop.runLoop().tasksRun(), tasks);
  EXPECT_EQ(GrayControllerInspection(idle).readingsStarted(), 0U);
  EXPECT_TRUE(desktop.runLoop().liveTimers(client->id()).empty());
}

TEST_F(GrayControllerTest, UnchangedReadingsLeaveTheOverlayAlone) {
  launch(chrome, 600);
  const auto number = desktop.windowServer().open(
      {.ownerPID = desktop.workspace().runningApplications(chrome).front()->processIdentifier(),
       .bounds = Rect(100, 80, 1000, 700)});
  desktop.windowServer().setTab(number, "https://www.youtube.com/");
  desktop.files().writeFileAtomically(
      data / "rules.json",
      testing::readFixture("../Scenarios/Fixtures/controller/gray-right-away.json"));
  GrayController& running = start();
  desktop.advance(1);
  ASSERT_EQ(GrayControllerInspection(running).overlays().size(), 1U);
  auto* own = desktop.find<SimOwnWindows>()->find(static_cast<SimWindowServer::WindowNumber>(
      GrayControllerInspection(running).overlays().begin()->second->windowNumber()));
  ASSERT_NE(own, nullptr);
  const auto writes = own->writes().size();
  desktop.advance(10);  // two backup readings
  EXPECT_EQ(own->writes().size(), writes);
  EXPECT_EQ(GrayControllerInspection(running).overlays().size(), 1U);
}

// Why an overlay leaves, for each case the reasons are tried in: the number of no probed window,
// a window not on screen, no answer for the window, and each answer. Readings only ever take
// overlays off windows that are not answered gray, so the table hands the answers in itself.
TEST_F(GrayControllerTest, TheColorReasonNamesTheFirstCaseThatApplies) {
  launch(chrome, 600);
  const auto pid = desktop.workspace().runningApplications(chrome).front()->processIdentifier();
  const auto open = [&](const char* tab, double top) {
    const auto number =
        desktop.windowServer().open({.ownerPID = pid, .bounds = Rect(100, top, 600, 300)});
    desktop.windowServer().setTab(number, tab);
    return number;
  };
  const auto youtube = open("https://www.youtube.com/", 80);
  const auto unlisted = open("https://example.org/", 400);
  const auto hidden = open("https://www.youtube.com/b", 700);
  desktop.windowServer().minimize(hidden);
  desktop.files().writeFileAtomically(
      data / "rules.json",
      testing::readFixture("../Scenarios/Fixtures/controller/gray-right-away.json"));
  GrayController& running = start();
  desktop.advance(1);
  const auto keyOf = [&](std::int64_t number) {
    for (const auto& window : running.windows()) {
      if (window.screenWindow && window.screenWindow->number == number) return window.key;
    }
    ADD_FAILURE() << "no probed window " << number;
    return WindowKey{};
  };
  const VisitTracker::Appearances read = GrayControllerInspection(running).appearances();
  ASSERT_EQ(read.at(keyOf(youtube)), Appearance::gray);
  ASSERT_EQ(read.at(keyOf(unlisted)), Appearance::notListed);
  const auto with = [&](std::int64_t number, std::optional<Appearance> appearance) {
    VisitTracker::Appearances answer = read;
    answer.erase(keyOf(number));
    if (appearance) answer[keyOf(number)] = *appearance;
    return answer;
  };
  struct Case {
    std::int64_t number;
    VisitTracker::Appearances answer;
    std::string reason;
  };
  const std::vector<Case> cases{
      {9999, read, "no browser window matched it in this reading"},
      {hidden, with(hidden, Appearance::gray), "its window is not on screen"},
      {youtube, with(youtube, std::nullopt), "no reading for its window"},
      {unlisted, read, "its visible tab is not a listed site"},
      {youtube, read, "it should still be gray"},
      {youtube, with(youtube, Appearance::color), "its rule says color"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    EXPECT_EQ(running.colorReason(c.number, c.answer), c.reason);
  }
}

// Two browsers end half a second apart: the first one's quit check already finds none running,
// so the browsing session ends then, and the windows of the second, whose own check is still to
// come, are dropped with it (the status menu and the settings read them).
TEST_F(GrayControllerTest, TheEndOfTheSessionDropsTheWindowsOfEveryBrowser) {
  launch(chrome, 600);
  launch(safari, 300);
  for (const char* id : {chrome, safari}) {
    const auto pid = desktop.workspace().runningApplications(id).front()->processIdentifier();
    const auto number =
        desktop.windowServer().open({.ownerPID = pid, .bounds = Rect(100, 80, 600, 300)});
    desktop.windowServer().setTab(number, "https://example.org/");
  }
  GrayController& running = start();
  desktop.advance(1);
  ASSERT_EQ(running.windows().size(), 2U);
  const auto pidOf = [&](const char* id) {
    return desktop.workspace().runningApplications(id).front()->processIdentifier();
  };
  desktop.quit(pidOf(chrome), SimDesktop::defaultListingLag, SimDesktop::QuitWindows::vanish);
  desktop.advance(0.5);
  desktop.quit(pidOf(safari), SimDesktop::defaultListingLag, SimDesktop::QuitWindows::vanish);
  desktop.advance(0.7);
  EXPECT_EQ(std::ranges::count(lines(), std::string("every browser quit"),
                               [](const std::string& line) { return line.substr(9); }),
            1);
  EXPECT_TRUE(running.windows().empty());
}

// A browser that crashes while another runs: its quit check drops its windows at once, before
// the reading it asks for (the status menu and the settings read them).
TEST_F(GrayControllerTest, ABrowsersQuitDropsItsWindowsBeforeTheNextReading) {
  launch(chrome, 600);
  launch(safari, 300);
  const auto pidOf = [&](const char* id) {
    return desktop.workspace().runningApplications(id).front()->processIdentifier();
  };
  for (const char* id : {chrome, safari}) {
    const auto number =
        desktop.windowServer().open({.ownerPID = pidOf(id), .bounds = Rect(100, 80, 600, 300)});
    desktop.windowServer().setTab(number, "https://example.org/");
  }
  GrayController& running = start();
  desktop.advance(1);
  ASSERT_EQ(running.windows().size(), 2U);
  // Just after a backup reading, so that none runs between the crash and the quit check.
  const auto readings = GrayControllerInspection(running).readingsStarted();
  for (int step = 0; step < 120 && GrayControllerInspection(running).readingsStarted() == readings;
       ++step) {
    desktop.advance(0.05);
  }
  desktop.quit(pidOf(chrome), SimDesktop::defaultListingLag, SimDesktop::QuitWindows::vanish);
  desktop.advance(1.05);
  ASSERT_EQ(std::ranges::count(lines(), std::string("Google Chrome quit"),
                               [](const std::string& line) { return line.substr(9); }),
            1);
  ASSERT_EQ(running.windows().size(), 1U);
  EXPECT_EQ(running.windows().front().key.browser, safari);
}

}  // namespace
}  // namespace palewick
