#include "PalewickApp/BrowserProbe.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "PalewickApp/BrowserCatalog.h"
#include "Platform/Sim/SimBrowsers.h"
#include "Platform/Sim/SimDesktop.h"

namespace palewick {
namespace {

using Fault = SimBrowsers::WindowFault;
using Kind = BrowserReading::Kind;
using Number = SimWindowServer::WindowNumber;
using D = EventDescriptor;

constexpr double screenHeight = 982;

// A desktop with a screen, Chrome running with automation allowed, and one copy of the
// application with its probe.
struct World {
  World() {
    desktop.start(Date(10'000), 7200, "Europe/Berlin");
    windowServer.addScreen(Rect(0, 0, 1512, screenHeight));
    desktop.install(chrome.bundleID, chrome.name);
    browsers->setPermission(chrome.bundleID, SimBrowsers::Permission::allowed);
    app = launch();
    client = &desktop.addClient();
    probe = makeProbe();
  }
  std::unique_ptr<BrowserProbe> makeProbe() {
    return std::make_unique<BrowserProbe>(client->services().appleEvents,
                                          client->services().environment,
                                          client->services().windowServer);
  }
  std::shared_ptr<SimProcess> launch() {
    SimDesktop::Launch launch;
    launch.bundleIdentifier = chrome.bundleID;
    return desktop.launch(launch);
  }
  Number window(Rect bounds, std::int64_t scriptID, std::optional<std::string> tab) {
    return windowServer.open({.ownerPID = app->processIdentifier(),
                              .bounds = bounds,
                              .tab = std::move(tab),
                              .scriptID = scriptID});
  }
  BrowserReading read(const BrowserProbe::Previous& previous = {}) {
    return probe->read(chrome, *app, previous);
  }
  std::int64_t runs() const { return browsers->scriptRuns(chrome.bundleID); }
  double uptime() { return desktop.clocks().uptime(); }

  const Browser chrome = *BrowserCatalog::browser("com.google.Chrome");
  SimDesktop desktop;
  SimWindowServer& windowServer = desktop.windowServer();
  SimBrowsers* browsers = desktop.find<SimBrowsers>();
  std::shared_ptr<SimProcess> app;
  SimClient* client = nullptr;
  std::unique_ptr<BrowserProbe> probe;
};

// The script ids of a reading's windows, in order.
std::vector<std::int64_t> ids(const BrowserReading& reading) {
  std::vector<std::int64_t> result;
  for (const ProbedWindow& window : reading.list) result.push_back(window.key.window);
  return result;
}

TEST(BrowserProbeTest, TheSourceIsTheSeventeenLineScriptOfTheBrowsersDialect) {
  const std::string chrome = BrowserProbe::source(*BrowserCatalog::browser("com.google.Chrome"));
  EXPECT_EQ(chrome,
            "if application id \"com.google.Chrome\" is running then\n"
            "    with timeout of 3 seconds\n"
            "        tell application id \"com.google.Chrome\"\n"
            "            set out to {}\n"
            "            repeat with w in windows\n"
            "                try\n"
            "                    set b to bounds of w\n"
            "                    set end of out to {id of w, item 1 of b, item 2 of b, item 3 of "
            "b, item 4 of b, URL of active tab of w}\n"
            "                on error number n\n"
            "                    if n is -1712 then error number n\n"
            "                end try\n"
            "            end repeat\n"
            "            return out\n"
            "        end tell\n"
            "    end timeout\n"
            "end if\n"
            "return {}");
  const std::string safari = BrowserProbe::source(*BrowserCatalog::browser("com.apple.Safari"));
  EXPECT_NE(safari.find("\n                    set end of out to {id of w, item 1 of b, item 2 of "
                        "b, item 3 of b, item 4 of b, URL of current tab of w}\n"),
            std::string::npos);
  EXPECT_EQ(safari.find("active tab"), std::string::npos);
  EXPECT_EQ(std::ranges::count(safari, '\n'), 16);
  EXPECT_NE(safari.back(), '\n');
  // The simulated browsers read it as the script it is.
  for (const Browser& browser : BrowserCatalog::browsers()) {
    const auto parsed = SimBrowsers::parse(BrowserProbe::source(browser));
    ASSERT_TRUE(parsed) << browser.bundleID;
    EXPECT_EQ(parsed->bundleID, browser.bundleID);
    EXPECT_EQ(parsed->limit, 3);
  }
}

TEST(BrowserProbeTest, ReportsEveryWindowInTheBrowsersOrderPairedAndWithItsHost) {
  World world;
  const Number back = world.window(Rect(100, 80, 1200, 800), 11, "https://WWW.YouTube.com/watch");
  const Number front = world.window(Rect(50, 40, 600, 400), 12, "not an address at all");
  world.window(Rect(50, 40, 600, 400), 13, std::nullopt);  // same frame, pairs the other window

  const BrowserReading reading = world.read();
  ASSERT_EQ(reading.kind, Kind::windows);
  EXPECT_EQ(ids(reading), (std::vector<std::int64_t>{13, 12, 11}));
  const auto& windows = reading.list;
  EXPECT_EQ(windows[2].key, (WindowKey{"com.google.Chrome", 11}));
  EXPECT_EQ(windows[2].host, "www.youtube.com");
  ASSERT_TRUE(windows[2].screenWindow);
  EXPECT_EQ(windows[2].screenWindow->number, back);
  EXPECT_EQ(windows[2].screenWindow->frame, Rect(100, screenHeight - 880, 1200, 800));
  EXPECT_TRUE(windows[2].screenWindow->isOnScreen);
  EXPECT_EQ(windows[1].host, std::nullopt);
  EXPECT_EQ(windows[0].host, std::nullopt);
  ASSERT_TRUE(windows[0].screenWindow && windows[1].screenWindow);
  EXPECT_NE(windows[0].screenWindow->number, windows[1].screenWindow->number);
  EXPECT_TRUE(windows[0].screenWindow->number == front || windows[1].screenWindow->number == front);
}

TEST(BrowserProbeTest, EmptyAnswersGiveAnEmptyList) {
  {
    SCOPED_TRACE("no windows");
    World world;
    const auto reading = world.read();
    EXPECT_EQ(reading.kind, Kind::windows);
    EXPECT_TRUE(reading.list.empty());
  }
  {
    SCOPED_TRACE("quit between the check and the run");
    World world;
    world.window(Rect(0, 0, 100, 100), 1, "https://a.example/");
    world.desktop.quit(world.app->processIdentifier());
    world.browsers->setPermission(world.chrome.bundleID, SimBrowsers::Permission::denied);
    const auto reading = world.read();
    EXPECT_EQ(reading.kind, Kind::windows);
    EXPECT_TRUE(reading.list.empty());
    EXPECT_EQ(world.runs(), 1);
  }
  {
    SCOPED_TRACE("the browser fails every window's tab phrase");
    World world;
    world.window(Rect(0, 0, 100, 100), 1, "https://a.example/");
    world.browsers->setTabPhrase(world.chrome.bundleID, "current tab");
    const auto reading = world.read();
    EXPECT_EQ(reading.kind, Kind::windows);
    EXPECT_TRUE(reading.list.empty());
  }
}

TEST(BrowserProbeTest, CompilesOnceForTheLifeOfTheCopy) {
  World world;
  world.window(Rect(0, 0, 100, 100), 1, "https://a.example/");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(world.read().kind, Kind::windows);
  EXPECT_EQ(world.browsers->compilations(world.chrome.bundleID), 1);
  EXPECT_EQ(world.runs(), 3);

  // Another copy keeps its own table.
  auto other = world.makeProbe();
  EXPECT_EQ(other->read(world.chrome, *world.app, {}).kind, Kind::windows);
  EXPECT_EQ(world.browsers->compilations(world.chrome.bundleID), 2);
}

TEST(BrowserProbeTest, AMissingScriptObjectIsTriedAgainAndAnUncompiledOneIsKept) {
  World world;
  world.browsers->setBehaviour(world.chrome.bundleID, SimBrowsers::noScript());
  EXPECT_EQ(world.read().kind, Kind::noAnswer);
  EXPECT_EQ(world.runs(), 0);
  EXPECT_FALSE(world.probe->isCoolingDown(*world.app));
  world.browsers->setBehaviour(world.chrome.bundleID, SimBrowsers::responsive());
  EXPECT_EQ(world.read().kind, Kind::windows);
  EXPECT_EQ(world.runs(), 1);

  World broken;
  broken.browsers->setBehaviour(broken.chrome.bundleID, SimBrowsers::noCompile());
  EXPECT_EQ(broken.read().kind, Kind::noAnswer);
  EXPECT_EQ(broken.runs(), 1);
  // The stored object compiles on a later run once the browser lets it, after the cool-down.
  broken.browsers->setBehaviour(broken.chrome.bundleID, SimBrowsers::responsive());
  broken.desktop.advance(BrowserProbe::coolDown - 0.001);
  EXPECT_TRUE(broken.probe->isCoolingDown(*broken.app));
  EXPECT_EQ(broken.read().kind, Kind::noAnswer);
  EXPECT_EQ(broken.runs(), 1);
  broken.desktop.advance(0.001);
  EXPECT_EQ(broken.read().kind, Kind::windows);
  EXPECT_EQ(broken.runs(), 2);
}

TEST(BrowserProbeTest, RefusalTwiceIsTwoRunsWithoutCoolDown) {
  World world;
  world.browsers->setPermission(world.chrome.bundleID, SimBrowsers::Permission::denied);
  EXPECT_EQ(world.read().kind, Kind::notAllowed);
  EXPECT_EQ(world.read().kind, Kind::notAllowed);
  EXPECT_EQ(world.runs(), 2);
  EXPECT_FALSE(world.probe->isCoolingDown(*world.app));
}

TEST(BrowserProbeTest, AFailedRunCoolsTheProcessDownForThirtySecondsComparedStrictly) {
  struct Case {
    const char* name;
    SimBrowsers::Behaviour behaviour;
    double blocked;
  };
  const Case cases[] = {
      {"error number", SimBrowsers::failing(-1728), 0},
      {"no error number", SimBrowsers::failing(std::nullopt), 0},
      {"hung", SimBrowsers::hung(), 3},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    World world;
    world.browsers->setBehaviour(world.chrome.bundleID, each.behaviour);
    const double start = world.uptime();
    EXPECT_EQ(world.read().kind, Kind::noAnswer);
    const double t = world.uptime();
    EXPECT_DOUBLE_EQ(t - start, each.blocked);
    world.browsers->setBehaviour(world.chrome.bundleID, SimBrowsers::responsive());

    world.desktop.advance(29.999);
    EXPECT_TRUE(world.probe->isCoolingDown(*world.app));
    EXPECT_EQ(world.read().kind, Kind::noAnswer);
    EXPECT_EQ(world.runs(), 1);

    world.desktop.advance(t + 30 - world.uptime());
    ASSERT_EQ(world.uptime(), t + 30);
    EXPECT_FALSE(world.probe->isCoolingDown(*world.app));
    EXPECT_EQ(world.read().kind, Kind::windows);
    EXPECT_EQ(world.runs(), 2);
  }
}

TEST(BrowserProbeTest, TheCoolDownBelongsToTheProcess) {
  World world;
  world.browsers->setBehaviour(world.chrome.bundleID, SimBrowsers::failing(-1728));
  EXPECT_EQ(world.read().kind, Kind::noAnswer);
  world.browsers->setBehaviour(world.chrome.bundleID, SimBrowsers::responsive());
  world.desktop.quit(world.app->processIdentifier());
  world.app = world.launch();  // a new process of the same browser
  EXPECT_EQ(world.read().kind, Kind::windows);
}

TEST(BrowserProbeTest, MalformedAndFaultyWindowsAreDroppedOrReadAsTheyCome) {
  World world;
  const Number five = world.window(Rect(0, 0, 100, 100), 1, "https://five.example/");
  const Number seven = world.window(Rect(0, 200, 100, 100), 2, "https://seven.example/");
  const Number unreadable = world.window(Rect(0, 400, 100, 100), 3, "https://x.example/");
  const Number text = world.window(Rect(200, 0, 100, 100), 4, "https://text.example/");
  const Number big = world.window(Rect(200, 200, 100, 100), 5, "https://big.example/");
  const Number noURL = world.window(Rect(200, 400, 100, 100), 6, "https://url.example/");
  const Number shifted = world.window(Rect(400, 0, 100, 100), 7, "https://shifted.example/");
  world.browsers->setWindowFault(five, {.kind = Fault::Kind::items, .items = 5});
  world.browsers->setWindowFault(seven, {.kind = Fault::Kind::items, .items = 7});
  world.browsers->setWindowFault(unreadable, {.kind = Fault::Kind::unreadable});
  world.browsers->setWindowFault(text, {.kind = Fault::Kind::idText});
  world.browsers->setWindowFault(big, {.kind = Fault::Kind::idBig});
  world.browsers->setWindowFault(noURL, {.kind = Fault::Kind::urlMissing});
  world.browsers->setWindowFault(shifted, {.kind = Fault::Kind::offset, .offset = 3});

  const BrowserReading reading = world.read();
  ASSERT_EQ(reading.kind, Kind::windows);
  EXPECT_EQ(ids(reading), (std::vector<std::int64_t>{7, 6, 0, 4}));
  const auto& windows = reading.list;
  EXPECT_FALSE(windows[0].screenWindow);  // three points off: no pairing
  EXPECT_EQ(windows[0].host, "shifted.example");
  EXPECT_EQ(windows[1].host, std::nullopt);
  EXPECT_EQ(windows[1].screenWindow->number, noURL);
  EXPECT_EQ(windows[2].host, "big.example");
  EXPECT_EQ(windows[3].screenWindow->number, text);

  world.browsers->setWindowFault(five, {.kind = Fault::Kind::timeout});
  EXPECT_EQ(world.read().kind, Kind::noAnswer);
}

TEST(BrowserProbeTest, APairingStandsAfterTheWindowMoved) {
  World world;
  const Number number = world.window(Rect(100, 100, 800, 600), 42, "https://a.example/");
  const auto first = world.read();
  ASSERT_EQ(first.kind, Kind::windows);
  ASSERT_TRUE(first.list[0].screenWindow);
  const BrowserProbe::Previous previous = {{first.list[0].key, first.list[0].screenWindow->number},
                                           {WindowKey{"com.apple.Safari", 42}, 9999}};

  world.windowServer.move(number, {400, 300});
  const auto kept = world.read(previous);
  ASSERT_TRUE(kept.list[0].screenWindow);
  EXPECT_EQ(kept.list[0].screenWindow->number, number);
  EXPECT_EQ(kept.list[0].screenWindow->frame, Rect(400, screenHeight - 900, 800, 600));
  // Without it the moved window is found again by its frame, which the script reports as it is
  // now; with a frame three points off and no earlier pairing it is not.
  world.browsers->setWindowFault(number, {.kind = Fault::Kind::offset, .offset = 3});
  EXPECT_FALSE(world.read().list[0].screenWindow);
  EXPECT_TRUE(world.read(previous).list[0].screenWindow);
  // A previous number no longer in the process's list is ignored.
  world.windowServer.close(number);
  const Number again = world.window(Rect(100, 100, 800, 600), 42, std::nullopt);
  world.browsers->clearWindowFaults(again);
  EXPECT_EQ(world.read(previous).list[0].screenWindow->number, again);
}

TEST(BrowserProbeTest, RowsAreReadFromTheResultAsTheyCome) {
  SimWindowServer server;
  server.addScreen(Rect(0, 0, 1000, 1000));
  const auto w = server.open({.ownerPID = 7, .bounds = Rect(10, 20, 30, 40)});
  const auto row = [](std::vector<std::optional<D>> items) { return D::list(std::move(items)); };
  const D good = row({D::integer(5), D::integer(10), D::integer(20), D::integer(40), D::integer(60),
                      D::text("https://a.example/")});
  const D result = D::list({
      good,
      std::nullopt,                                                   // unavailable row
      D::text("not a row"),                                           // no items
      row({std::nullopt, D::real(10.4), D::text("20"), std::nullopt,  // missing id and edge
           D::missingValue(), D::integer(1)}),
      row({std::nullopt, D::integer(0), D::integer(0), D::integer(0), D::integer(0), std::nullopt}),
  });
  const auto windows = BrowserProbe::windows("b", 7, result, {}, server);
  ASSERT_EQ(windows.size(), 3u);
  EXPECT_EQ(windows[0].key, (WindowKey{"b", 5}));
  EXPECT_EQ(windows[0].screenWindow->number, w);
  EXPECT_EQ(windows[0].host, "a.example");
  EXPECT_EQ(windows[1].key, (WindowKey{"b", 0}));
  EXPECT_EQ(windows[2].key, windows[1].key);  // two missing ids share a key
  EXPECT_FALSE(windows[1].screenWindow);
  EXPECT_FALSE(windows[2].host);

  EXPECT_TRUE(BrowserProbe::windows("b", 7, std::nullopt, {}, server).empty());
  EXPECT_TRUE(BrowserProbe::windows("b", 7, D::integer(3), {}, server).empty());
}

}  // namespace
}  // namespace palewick
