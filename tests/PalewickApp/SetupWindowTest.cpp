#include "PalewickApp/SetupWindow.h"

#include <gtest/gtest.h>

#include <map>

#include "PalewickApp/SetupView.h"
#include "Platform/AppleEvents.h"
#include "Platform/Sim/SimAccessibility.h"
#include "Platform/Sim/SimBrowsers.h"
#include "Platform/Sim/SimDesktop.h"
#include "Platform/Sim/SimUI.h"
#include "Platform/Sim/SimUIDriver.h"
#include "Platform/Sim/SimWindow.h"

namespace palewick {
namespace {

using Access = AutomationPermission::Access;
using Permission = SimBrowsers::Permission;

constexpr const char* title = "Set Up Palewick";
constexpr const char* chrome = "com.google.Chrome";
constexpr const char* safari = "com.apple.Safari";
constexpr const char* firefox = "org.mozilla.firefox";  // never installed

// Counts the permission queries the copy makes, by whether they may ask the user.
class CountingAppleEvents final : public AppleEvents {
 public:
  explicit CountingAppleEvents(AppleEvents& inner) : inner_(inner) {}
  std::shared_ptr<AppleScript> makeScript(std::string source) override {
    return inner_.makeScript(std::move(source));
  }
  std::int32_t determinePermissionToAutomate(std::string_view bundleID, std::uint32_t eventClass,
                                             std::uint32_t eventID, bool askUserIfNeeded) override {
    EXPECT_EQ(eventClass, typeWildCard);
    EXPECT_EQ(eventID, typeWildCard);
    ++(askUserIfNeeded ? asks : queries);
    return inner_.determinePermissionToAutomate(bundleID, eventClass, eventID, askUserIfNeeded);
  }
  int queries = 0;
  int asks = 0;

 private:
  AppleEvents& inner_;
};

// One copy with a setup window over Chrome, Safari and Firefox, of which Firefox is not
// installed; both installed browsers run unless a test quits them.
class SetupWindowTest : public ::testing::Test {
 protected:
  SetupWindowTest() {
    desktop.windowServer().addScreen({0, 0, 1440, 900});
    desktop.install(chrome, "Google Chrome");
    desktop.install(safari, "Safari");
    chromeApp = launch(chrome);
    safariApp = launch(safari);
  }

  std::shared_ptr<SimProcess> launch(const std::string& id) {
    SimDesktop::Launch launch;
    launch.bundleIdentifier = id;
    return desktop.launch(launch);
  }

  std::shared_ptr<SetupWindow> makeSetup() {
    return std::make_shared<SetupWindow>(
        services, app,
        std::vector<SetupModel::CatalogEntry>{
            {chrome, "Chrome"}, {safari, "Safari"}, {firefox, "Firefox"}});
  }

  std::map<std::string, std::string> statuses() {
    std::map<std::string, std::string> seen;
    for (const auto& b : *setup->model().browsers) {
      seen[b.name] = SetupView(setup->model(), [] {}).status(b);
    }
    return seen;
  }

  bool hasButton(const std::string& label) {
    return driver.find(title, label, "button").has_value();
  }

  int allowButtons() {
    int count = 0;
    for (const auto& e : driver.elements(title)) count += e.role == "button" && e.label == "Allow…";
    return count;
  }

  // A window of the browser covering every screen.
  std::uint32_t cover() {
    desktop.activate(chromeApp->processIdentifier());
    return desktop.windowServer().open(
        {.ownerPID = chromeApp->processIdentifier(), .bounds = {0, 0, 1440, 900}});
  }

  SimDesktop desktop;
  SimClient& client = desktop.addClient();
  SimApplication& app = SimUI::of(desktop).application(client);
  SimUIDriver driver{desktop, app};
  SimBrowsers& browsers = *desktop.find<SimBrowsers>();
  SimAccessibility& accessibility = *desktop.find<SimAccessibility>();
  CountingAppleEvents events{client.services().appleEvents};
  PlatformServices services = [this] {
    PlatformServices copy = client.services();
    return PlatformServices{copy.clock,
                            copy.environment,
                            copy.files,
                            copy.log,
                            copy.runLoop,
                            copy.calendar,
                            copy.workspace,
                            copy.workspaceNotifications,
                            copy.distributedNotifications,
                            copy.windowServer,
                            copy.defaults,
                            copy.mainBundle,
                            copy.loginItems,
                            copy.updater,
                            copy.fileLocks,
                            events,
                            copy.dynamicLoader,
                            copy.objectRuntime,
                            copy.windowMaker,
                            copy.accessibility};
  }();
  std::shared_ptr<SimProcess> chromeApp, safariApp;
  std::shared_ptr<SetupWindow> setup = makeSetup();
};

TEST_F(SetupWindowTest, EachAnswerOfThePermissionQueryMapsToOneAccess) {
  const struct {
    std::int32_t answer;
    Access access;
  } cases[] = {
      {0, Access::allowed},      {-1743, Access::denied},   {-600, Access::notRunning},
      {-1744, Access::notAsked}, {-1708, Access::notAsked}, {1, Access::notAsked},
  };
  for (const auto& c : cases) EXPECT_EQ(SetupModel::access(c.answer), c.access) << c.answer;
}

TEST_F(SetupWindowTest, LacksBrowserAccessFollowsTheListedAccesses) {
  const struct {
    const char* name;
    std::vector<Access> accesses;
    bool lacks;
  } cases[] = {
      {"no browser", {}, false},
      {"all not running", {Access::notRunning, Access::notRunning}, false},
      {"one allowed, one denied", {Access::allowed, Access::denied}, false},
      {"not asked and not running", {Access::notAsked, Access::notRunning}, true},
      {"denied only", {Access::denied}, true},
  };
  SetupModel& model = setup->model();
  for (const auto& c : cases) {
    std::vector<SetupModel::Browser> list;
    for (const Access a : c.accesses) list.push_back({"id" + std::to_string(list.size()), "B", a});
    model.browsers = list;
    EXPECT_EQ(model.lacksBrowserAccess(), c.lacks) << c.name;
  }
}

TEST_F(SetupWindowTest, RefreshListsTheLocatedBrowsersWithTheirAccess) {
  browsers.setPermission(chrome, Permission::allowed);
  browsers.setPermission(safari, Permission::denied);
  setup->model().refresh();
  const std::vector<SetupModel::Browser> expected{{chrome, "Chrome", Access::allowed},
                                                  {safari, "Safari", Access::denied}};
  EXPECT_EQ(*setup->model().browsers, expected);
  EXPECT_EQ(events.queries, 2) << "one query per installed browser, none for Firefox";
  EXPECT_EQ(events.asks, 0);

  desktop.quit(chromeApp->processIdentifier(), 0);
  desktop.quit(safariApp->processIdentifier(), 0);
  desktop.settle();
  setup->model().refresh();
  EXPECT_EQ(statuses(), (std::map<std::string, std::string>{{"Chrome", "Open Chrome first"},
                                                            {"Safari", "Open Safari first"}}));
  EXPECT_FALSE(setup->model().lacksBrowserAccess());
}

TEST_F(SetupWindowTest, WithNoBrowserInstalledTheGroupShowsOnlyItsNote) {
  auto none = std::make_shared<SetupWindow>(
      services, app, std::vector<SetupModel::CatalogEntry>{{firefox, "Firefox"}});
  none->show();
  driver.idle();
  EXPECT_TRUE(none->model().browsers->empty());
  EXPECT_FALSE(none->model().lacksBrowserAccess());
  const std::string shown = driver.text(title);
  EXPECT_NE(shown.find("Browser access (required)"), std::string::npos);
  EXPECT_EQ(shown.find("Firefox"), std::string::npos);
}

TEST_F(SetupWindowTest, ShowMakesOneCentredWindowAndKeepsItsTimerAcrossShows) {
  setup->show();
  driver.idle();
  auto* window = setup->window().get();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->styleMask(), ui::StyleMask::titled | ui::StyleMask::closable);
  EXPECT_FALSE(window->isReleasedWhenClosed());
  EXPECT_TRUE(app.isActive());
  EXPECT_EQ(app.keyWindow(), window);
  EXPECT_EQ(desktop.runLoop().liveTimers(client.id()), std::vector<double>{1.0});
  EXPECT_EQ(events.queries, 2);

  const Timer* timer = setup->timer();
  setup->show();
  driver.idle();
  EXPECT_EQ(setup->window().get(), window);
  EXPECT_EQ(setup->timer(), timer);
  EXPECT_EQ(events.queries, 4) << "one refresh per show";
  EXPECT_EQ(desktop.runLoop().liveTimers(client.id()).size(), 1u);
}

TEST_F(SetupWindowTest, EachCloseRecordsSetupSeenAndAShowAfterItStartsAFreshTimer) {
  EXPECT_FALSE(services.defaults.boolForKey("SetupSeen"));
  setup->show();
  driver.idle();
  ASSERT_TRUE(driver.close(title));
  EXPECT_TRUE(services.defaults.boolForKey("SetupSeen"));
  EXPECT_EQ(setup->timer(), nullptr);
  EXPECT_TRUE(desktop.runLoop().liveTimers(client.id()).empty());

  services.defaults.remove("SetupSeen");
  setup->show();
  driver.idle();
  EXPECT_EQ(desktop.runLoop().liveTimers(client.id()), std::vector<double>{1.0});
  // "Done" closes it the same way, also by Return.
  EXPECT_TRUE(driver.pressKey({ui::KeyAction::Verb::submit, ""}));
  EXPECT_FALSE(setup->window()->isVisible());
  EXPECT_TRUE(services.defaults.boolForKey("SetupSeen"));
  EXPECT_TRUE(desktop.runLoop().liveTimers(client.id()).empty());

  services.defaults.remove("SetupSeen");
  setup->show();
  driver.press(title, "Done", "button");
  EXPECT_TRUE(services.defaults.boolForKey("SetupSeen"));
}

TEST_F(SetupWindowTest, TicksQueryOnlyWhileTheWindowIsVisible) {
  setup->show();
  driver.idle();
  const auto number = *static_cast<SimWindow*>(setup->window().get())->number();
  auto queriesDuring = [&](double seconds) {
    const int before = events.queries;
    desktop.advance(seconds);
    return events.queries - before;
  };
  EXPECT_EQ(queriesDuring(3), 6) << "two browsers a second";

  // Fully covered by another application's window.
  const auto over = cover();
  driver.idle();
  EXPECT_EQ(queriesDuring(3), 0) << "covered";
  desktop.windowServer().move(over, {700, 0});
  driver.idle();
  EXPECT_GT(queriesDuring(2), 0) << "partly visible";

  // On another Space.
  desktop.windowServer().close(over);
  desktop.windowServer().sendToSpace(number, 2);
  driver.idle();
  EXPECT_EQ(queriesDuring(3), 0) << "another Space";
  desktop.windowServer().sendToSpace(number, 1);

  // Hidden with its application.
  desktop.hide(client.pid());
  driver.idle();
  EXPECT_EQ(queriesDuring(3), 0) << "hidden";
  desktop.unhide(client.pid());
  driver.idle();
  EXPECT_GT(queriesDuring(2), 0) << "shown again";

  // Closed.
  ASSERT_TRUE(driver.close(title));
  EXPECT_EQ(queriesDuring(3), 0) << "closed";
}

TEST_F(SetupWindowTest, TrustGrantedWhileTheWindowShowsIsSeenAtTheNextTick) {
  browsers.setPermission(chrome, Permission::allowed);
  browsers.setPermission(safari, Permission::allowed);
  setup->show();
  driver.idle();
  EXPECT_NE(driver.find(title, "Not allowed", "text"), std::nullopt);
  driver.press(title, "Allow…", "button");
  EXPECT_EQ(accessibility.prompts(), 1);
  EXPECT_TRUE(*setup->model().askedForAccessibility);
  ASSERT_TRUE(hasButton("Open System Settings")) << "the same row, after the first click";
  EXPECT_TRUE(desktop.workspace().opened().empty());

  driver.press(title, "Open System Settings", "button");
  EXPECT_EQ(accessibility.prompts(), 1);
  EXPECT_EQ(desktop.workspace().opened(),
            std::vector<std::string>{
                "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility"});

  accessibility.setTrusted(true);
  driver.idle();
  EXPECT_FALSE(*setup->model().accessibilityAllowed) << "not before the tick";
  desktop.advance(1);
  driver.idle();
  EXPECT_TRUE(*setup->model().accessibilityAllowed);
  EXPECT_NE(driver.find(title, "Allowed", "text"), std::nullopt);
  EXPECT_FALSE(hasButton("Open System Settings"));
}

TEST_F(SetupWindowTest, ARefusedBrowserOpensThePrivacyPaneAtTheAutomationAnchor) {
  browsers.setPermission(safari, Permission::denied);
  setup->show();
  driver.idle();
  EXPECT_EQ(statuses()["Safari"], "Not allowed");
  driver.press(title, "Open System Settings", "button");
  EXPECT_EQ(desktop.workspace().opened(),
            std::vector<std::string>{
                "x-apple.systempreferences:com.apple.preference.security?Privacy_Automation"});
}

// The row's flexible space gives way first: the button keeps its whole title while the row
// has room for it.
TEST_F(SetupWindowTest, ARefusedBrowsersButtonShowsItsWholeTitleBesideItsStatus) {
  browsers.setPermission(safari, Permission::denied);
  setup->show();
  driver.idle();
  const std::string shown = driver.text(title);
  const auto at = shown.find("Safari");
  ASSERT_NE(at, std::string::npos) << shown;
  const std::string row = shown.substr(at, shown.find('\n', at) - at);
  EXPECT_NE(row.find("Not allowed [ Open System Settings ]"), std::string::npos) << shown;
}

TEST_F(SetupWindowTest, AnAnchorThatFormsNoAddressOpensNothing) {
  setup->model().openPrivacySettings("Privacy Automation");
  EXPECT_TRUE(desktop.workspace().opened().empty());
}

TEST_F(SetupWindowTest, WhileAPromptIsOpenTicksReadTrustButKeepTheBrowserList) {
  browsers.setPermission(safari, Permission::allowed);
  setup->show();
  driver.idle();
  EXPECT_EQ(statuses()["Chrome"], "Not asked yet");
  EXPECT_EQ(allowButtons(), 2);
  driver.press(title, "Allow…", "button");  // Chrome's row comes first
  EXPECT_TRUE(browsers.isPromptShowing(chrome));
  EXPECT_EQ(*setup->model().asking, std::set<std::string>{chrome});
  EXPECT_EQ(events.asks, 1);
  EXPECT_EQ(statuses()["Chrome"], "Waiting for your answer…");
  EXPECT_EQ(allowButtons(), 1) << "only accessibility's";

  // Meanwhile Safari's permission is withdrawn and trust granted: only trust shows.
  const int before = events.queries;
  browsers.setPermission(safari, Permission::denied);
  accessibility.setTrusted(true);
  desktop.advance(2);
  EXPECT_EQ(events.queries, before) << "no browser queries while a prompt is open";
  EXPECT_TRUE(*setup->model().accessibilityAllowed);
  EXPECT_EQ(statuses()["Safari"], "Allowed");

  browsers.answerPrompt(chrome, true);
  driver.idle();
  EXPECT_TRUE(setup->model().asking->empty());
  EXPECT_EQ(statuses(),
            (std::map<std::string, std::string>{{"Chrome", "Allowed"}, {"Safari", "Not allowed"}}));
}

TEST_F(SetupWindowTest, TwoPromptsKeepTheListUntilTheLastReturns) {
  setup->show();
  driver.idle();
  SetupModel& model = setup->model();
  const auto list = *model.browsers;
  model.ask(list[0]);
  model.ask(list[1]);
  driver.idle();
  EXPECT_EQ(model.asking->size(), 2u);
  browsers.answerPrompt(safari, false);
  driver.idle();
  EXPECT_EQ(*model.asking, std::set<std::string>{chrome});
  EXPECT_EQ(*model.browsers, list) << "Chrome's prompt is still open";
  browsers.answerPrompt(chrome, false);
  driver.idle();
  EXPECT_TRUE(model.asking->empty());
  EXPECT_EQ(statuses(), (std::map<std::string, std::string>{{"Chrome", "Not allowed"},
                                                            {"Safari", "Not allowed"}}));
}

TEST_F(SetupWindowTest, AnAnswerArrivingAfterTheModelIsGoneDoesNothing) {
  auto model = std::make_shared<SetupModel>(
      services, std::vector<SetupModel::CatalogEntry>{{chrome, "Chrome"}});
  model->refresh();
  model->ask(model->browsers->front());
  driver.idle();
  EXPECT_EQ(desktop.runLoop().waitingCount(client.id()), 1u);
  model.reset();
  browsers.answerPrompt(chrome, true);
  EXPECT_NO_THROW(driver.idle());
  EXPECT_EQ(desktop.runLoop().waitingCount(client.id()), 0u);
}

}  // namespace
}  // namespace palewick
