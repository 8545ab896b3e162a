#include "PalewickApp/AppDelegate.h"

#include "PalewickApp/ApplicationMain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "PalewickApp/AddBox.h"
#include "PalewickApp/AppDelegateInspection.h"
#include "PalewickApp/SettingsModel.h"
#include "PalewickApp/SettingsWindow.h"
#include "Platform/Sim/SimAccessibility.h"
#include "Platform/Sim/SimBrowsers.h"
#include "Platform/Sim/SimCompositor.h"
#include "Platform/Sim/SimDesktop.h"
#include "Platform/Sim/SimOwnWindows.h"
#include "Platform/Sim/SimUI.h"
#include "Platform/Sim/SimUIDriver.h"
#include "Support/CopyDesktop.h"
#include "Support/FailingFileSystem.h"
#include "Support/FakeEnvironment.h"
#include "Support/Sandbox.h"

namespace palewick {
namespace {

namespace fs = std::filesystem;
using Launch = AppDelegate::Launch;
using Inspect = AppDelegateInspection;

// The world's files, noting every path a copy touches.
class WatchedFiles final : public FileSystem {
 public:
  explicit WatchedFiles(FileSystem& files) : files_(files) {}
  std::vector<fs::path> touched;
  std::vector<fs::path> written;

  bool exists(const fs::path& path) const override { return note(path).exists(path); }
  bool isFolder(const fs::path& path) const override { return note(path).isFolder(path); }
  std::string readFile(const fs::path& path) const override { return note(path).readFile(path); }
  void writeFileAtomically(const fs::path& path, std::string_view bytes) override {
    written.push_back(path);
    note(path).writeFileAtomically(path, bytes);
  }
  void createFolder(const fs::path& path) override { note(path).createFolder(path); }
  void removeFile(const fs::path& path) override { note(path).removeFile(path); }
  void moveFile(const fs::path& from, const fs::path& to) override {
    note(from).moveFile(from, to);
  }
  std::vector<fs::path> contentsOfFolder(const fs::path& path) const override {
    return note(path).contentsOfFolder(path);
  }

 private:
  FileSystem& note(const fs::path& path) const {
    const_cast<WatchedFiles*>(this)->touched.push_back(path);
    return files_;
  }
  FileSystem& files_;
};

class AppDelegateTest : public ::testing::Test {
 protected:
  SimClient& copy(const std::string& dataFolder = "/data") {
    SimClient::Options options;
    if (!dataFolder.empty()) options.variables["PALEWICK_DATA_DIR"] = dataFolder;
    return desktop.addClient(options);
  }
  // Runs the copy as its entry point does, as a task of its main thread: the application adopts
  // a new delegate and launches it. The delegate, kept alive by the test.
  std::shared_ptr<AppDelegate> launch(SimClient& client) {
    auto& application = SimUI::of(desktop).application(client);
    std::shared_ptr<AppDelegate> delegate;
    application.onMainThread([&] { delegate = applicationMain(application, client.services()); });
    return delegate;
  }
  std::vector<std::string> linesOf(const SimClient& client) {
    std::vector<std::string> lines;
    for (const auto line : desktop.transcript().diagnostics(client.id())) lines.emplace_back(line);
    return lines;
  }

  SimDesktop desktop;
};

TEST_F(AppDelegateTest, ARefusedSecondCopyShowsOnlyTheAlertAndChangesNothing) {
  SimClient& first = copy();
  const auto running = launch(first);
  ASSERT_EQ(running->launch(), Launch::running);
  ASSERT_NE(Inspect::controller(*running), nullptr);
  const int registrations = first.shell().loginItems().registerCalls();
  const auto firstWindows = desktop.windowServer().windowsOf(first.pid());

  WatchedFiles files(desktop.files());
  SimClient::Options options;
  options.variables["PALEWICK_DATA_DIR"] = "/data";
  options.files = &files;
  SimClient& second = desktop.addClient(options);
  auto& application = SimUI::of(desktop).application(second);
  application.answerAlert("OK");
  const auto refused = launch(second);
  EXPECT_EQ(refused->launch(), Launch::anotherCopyIsRunning);

  // Activated first, then the alert with its one default button, then terminated.
  const auto& events = application.events();
  const auto at = [&](const std::string& event) {
    return std::ranges::find(events, event) - events.begin();
  };
  const std::string shown = "alert \"Palewick is already running\" shown";
  ASSERT_LT(at(shown), static_cast<long>(events.size())) << ::testing::PrintToString(events);
  EXPECT_LT(at("did become active"), at(shown));
  EXPECT_LT(at(shown), at("will terminate"));
  ASSERT_EQ(application.alerts().size(), 1u);
  EXPECT_EQ(application.alerts()[0].informativeText, "Look for it in the menu bar.");
  EXPECT_EQ(application.alerts()[0].shownButtons(), std::vector<std::string>{"OK"});
  EXPECT_TRUE(application.isTerminated());

  EXPECT_TRUE(linesOf(second).empty()) << linesOf(second).front();
  EXPECT_TRUE(files.touched.empty()) << files.touched.front();
  EXPECT_FALSE(second.shell().updater().started());
  EXPECT_EQ(second.shell().updater().startAttempts(), 0);
  EXPECT_EQ(second.shell().loginItems().registerCalls(), registrations);
  EXPECT_EQ(Inspect::controller(*refused), nullptr);
  EXPECT_TRUE(application.statusBar().items().empty());
  EXPECT_EQ(application.mainMenu(), nullptr);
  EXPECT_EQ(Inspect::setupWindow(*refused).window(), nullptr);
  EXPECT_TRUE(desktop.windowServer().windowsOf(second.pid()).empty());

  EXPECT_TRUE(first.shell().updater().started());
  EXPECT_EQ(desktop.windowServer().windowsOf(first.pid()), firstWindows);
  EXPECT_EQ(SimUI::of(desktop).application(first).statusBar().items().size(), 1u);
}

TEST_F(AppDelegateTest, WithoutAnyDataFolderOneLineIsWrittenAndNothingIsCreated) {
  FakeEnvironment nowhere;  // no variables, no home folder
  WatchedFiles files(desktop.files());
  SimClient::Options options;
  options.environment = &nowhere;
  options.files = &files;
  SimClient& client = desktop.addClient(options);
  const auto delegate = launch(client);
  EXPECT_EQ(delegate->launch(), Launch::noDataFolder);
  ASSERT_EQ(linesOf(client).size(), 1u);
  EXPECT_EQ(linesOf(client)[0],
            "no folder for the data: PALEWICK_DATA_DIR is not set and there is no home folder");
  EXPECT_TRUE(files.touched.empty());
  EXPECT_FALSE(client.shell().updater().started());
  EXPECT_EQ(Inspect::controller(*delegate), nullptr);
}

TEST_F(AppDelegateTest, AnEmptyDataFolderVariableCountsAsUnsetAndTheLegacyFolderMoves) {
  const fs::path support = "/Users/user/.local/share";
  desktop.files().createFolder(support / "PalewickApp");
  desktop.files().writeFileAtomically(support / "PalewickApp" / "notes.txt", "kept");
  SimClient::Options options;
  options.variables["PALEWICK_DATA_DIR"] = "";
  SimClient& client = desktop.addClient(options);
  const auto delegate = launch(client);
  ASSERT_EQ(delegate->launch(), Launch::running);
  EXPECT_EQ(linesOf(client),
            std::vector<std::string>{"moved the data folder from PalewickApp to Palewick"});
  EXPECT_EQ(desktop.files().readFile(support / "Palewick" / "notes.txt"), "kept");
  EXPECT_FALSE(desktop.files().exists(support / "PalewickApp"));
  EXPECT_TRUE(desktop.files().exists(support / "Palewick" / ".palewick.lock"));
}

TEST_F(AppDelegateTest, ALegacyFolderThatCannotBeMovedIsLeftAsItIsAndStartUpGoesOn) {
  const fs::path support = "/Users/user/.local/share";
  FailingFileSystem files;
  files.createFolder(support / "PalewickApp");
  files.writeFileAtomically(support / "PalewickApp" / "notes.txt", "kept");
  files.fail(FailingFileSystem::Operation::move, std::errc::permission_denied);
  SimClient::Options options;
  options.files = &files;
  SimClient& client = desktop.addClient(options);
  const auto delegate = launch(client);
  ASSERT_EQ(delegate->launch(), Launch::running);
  EXPECT_EQ(
      linesOf(client),
      std::vector<std::string>{"could not move the PalewickApp data folder; it was left as it is"});
  EXPECT_EQ(files.readFile(support / "PalewickApp" / "notes.txt"), "kept");
  EXPECT_FALSE(files.exists(support / "Palewick" / "notes.txt"));
  EXPECT_TRUE(files.exists(support / "Palewick" / "rules.json"));
}

TEST_F(AppDelegateTest, TheFirstLaunchRegistersTheLoginItemAndALaterOneLeavesItRemoved) {
  {
    SimClient& first = copy();
    const auto delegate = launch(first);
    ASSERT_EQ(delegate->launch(), Launch::running);
    EXPECT_EQ(first.shell().loginItems().status(), LoginItemService::Status::enabled);
    SimUI::of(desktop).application(first).onMainThread(
        [&] { SimUI::of(desktop).application(first).terminate(); });
    desktop.endClient(first.id());
  }
  desktop.shell().loginItem("com.palewick.Palewick").userRemoves();
  desktop.reboot();  // the defaults and the login item outlive the machine's restart
  SimClient& again = copy();
  const auto delegate = launch(again);
  ASSERT_EQ(delegate->launch(), Launch::running);
  EXPECT_EQ(again.shell().loginItems().status(), LoginItemService::Status::notRegistered);
  EXPECT_TRUE(again.services().defaults.boolForKey("RegisteredAsLoginItem"));
  EXPECT_EQ(again.shell().loginItems().registerCalls(), 1) << "only the first launch registered";
}

TEST_F(AppDelegateTest, StartUpInstallsTheStatusItemWithTheStatusMenu) {
  for (const bool symbols : {true, false}) {
    SCOPED_TRACE(symbols ? "with the symbol" : "without the symbol");
    SimUI::of(desktop).setSystemSymbolsAvailable(symbols);
    SimClient& client = copy(symbols ? "/data" : "/data2");
    auto& application = SimUI::of(desktop).application(client);
    const auto delegate = launch(client);
    ASSERT_EQ(delegate->launch(), Launch::running);
    EXPECT_EQ(application.delegate(), delegate);
    EXPECT_EQ(application.activationPolicy(), ActivationPolicy::accessory);
    ASSERT_EQ(application.statusBar().items().size(), 1u);
    const auto& item = *application.statusBar().items().front();
    EXPECT_EQ(item.length(), ui::StatusItem::variableLength);
    EXPECT_EQ(item.button().toolTip, "Palewick");
    EXPECT_EQ(
        item.button().image,
        symbols ? std::optional(ui::SymbolImage{"pause.circle", "Palewick", true}) : std::nullopt);
    SimUIDriver driver(desktop, application);
    ASSERT_TRUE(driver.openStatusMenu());
    EXPECT_EQ(driver.menuItems().front().title, "No supported browser is open");
    // "Check for Updates…" has no target: the delegate answers it at the chain's end.
    const auto checks = client.shell().updater().checks().size();
    application.answerAlert("OK");
    EXPECT_TRUE(driver.chooseMenuItem({"Check for Updates\u2026"}));
    EXPECT_EQ(client.shell().updater().checks().size(), checks + 1);
    EXPECT_TRUE(driver.chooseMenuItem({"Quit Palewick"}));
    EXPECT_TRUE(application.isTerminated());
  }
}

TEST_F(AppDelegateTest, ConstructionKeepsTheInstalledCatalogBrowsersAndStartsNothing) {
  desktop.install("com.apple.Safari", "Safari");
  desktop.install("com.example.Other", "Other");
  desktop.install("com.google.Chrome", "Google Chrome");
  SimClient& client = copy();
  auto& application = SimUI::of(desktop).application(client);
  AppDelegate delegate(client.services(), application);
  EXPECT_EQ(Inspect::setupWindow(delegate).window(), nullptr);
  EXPECT_EQ(Inspect::aboutWindow(delegate).window(), nullptr);
  EXPECT_EQ(client.shell().updater().startAttempts(), 0);
  EXPECT_TRUE(application.statusBar().items().empty());
  EXPECT_EQ(Inspect::controller(delegate), nullptr);
  EXPECT_TRUE(application.windows().empty());
  Inspect::setupWindow(delegate).model().refresh();
  std::vector<std::string> browsers;
  for (const auto& browser : *Inspect::setupWindow(delegate).model().browsers) {
    browsers.push_back(browser.id + " " + browser.name);
  }
  EXPECT_EQ(browsers, (std::vector<std::string>{"com.google.Chrome Google Chrome",
                                                "com.apple.Safari Safari"}))
      << "catalog order, installed ones only";
}

TEST_F(AppDelegateTest, TheSetupWindowOpensExactlyWhenNeverSeenOrABrowserLacksAccess) {
  using Permission = SimBrowsers::Permission;
  struct Case {
    const char* name;
    std::optional<bool> seen;
    std::vector<std::pair<const char*, Permission>> browsers;  // installed and running
    bool shown;
  };
  const char* chrome = "com.google.Chrome";
  const char* safari = "com.apple.Safari";
  const Case cases[] = {
      {"never seen, no browser", std::nullopt, {}, true},
      {"seen false, Chrome allowed", false, {{chrome, Permission::allowed}}, true},
      {"seen, no supported browser installed", true, {}, false},
      {"seen, Chrome not asked", true, {{chrome, Permission::notAsked}}, true},
      {"seen, Chrome denied", true, {{chrome, Permission::denied}}, true},
      {"seen, Chrome allowed", true, {{chrome, Permission::allowed}}, false},
      {"seen, Chrome allowed and Safari denied",
       true,
       {{chrome, Permission::allowed}, {safari, Permission::denied}},
       false},
  };
  int folder = 0;
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    SimDesktop world;
    for (const auto& [id, permission] : each.browsers) {
      world.install(id, id);
      SimDesktop::Launch launch;
      launch.bundleIdentifier = id;
      world.launch(launch);
      world.find<SimBrowsers>()->setPermission(id, permission);
    }
    if (each.seen)
      world.shell().defaults().put("com.palewick.Palewick", "SetupSeen", plist::Value{*each.seen});
    SimClient::Options options;
    options.variables["PALEWICK_DATA_DIR"] = "/data" + std::to_string(folder++);
    SimClient& client = world.addClient(options);
    auto& application = SimUI::of(world).application(client);
    std::shared_ptr<AppDelegate> delegate;
    application.onMainThread([&] { delegate = applicationMain(application, client.services()); });
    ASSERT_EQ(delegate->launch(), Launch::running);
    const auto* window = application.window("Set Up Palewick");
    EXPECT_EQ(window != nullptr && window->isVisible(), each.shown);
    application.onMainThread([&] { application.terminate(); });
  }
}

TEST_F(AppDelegateTest, TrustGrantedFromTheSetupWindowStartsTheObserversAtTheNextReading) {
  desktop.windowServer().addScreen(Rect(0, 0, 1512, 982));
  const char* chrome = "com.google.Chrome";
  desktop.install(chrome, "Google Chrome");
  const auto browser = testing::launchBrowser(desktop, chrome);
  const auto window = testing::openTab(desktop, *browser, "https://www.youtube.com/watch?v=a");
  desktop.files().createFolder("/data");
  desktop.files().writeFileAtomically(
      "/data/rules.json",
      testing::readFixture("../Scenarios/Fixtures/controller/gray-right-away.json"));
  SimAccessibility& accessibility = *desktop.find<SimAccessibility>();
  ASSERT_FALSE(accessibility.isTrusted());

  SimClient& client = copy();
  auto& application = SimUI::of(desktop).application(client);
  const auto delegate = launch(client);
  ASSERT_EQ(delegate->launch(), Launch::running);
  desktop.advance(1);
  const SimCompositor compositor(desktop.windowServer(), desktop.find<SimOwnWindows>());
  ASSERT_EQ(compositor.grayShare(window), 1.0);

  // Never seen: the setup window shows at start. Without trust a tab switch waits for the
  // backup reading.
  const std::string setup = "Set Up Palewick";
  ASSERT_NE(application.window(setup), nullptr);
  SimUIDriver driver(desktop, application);
  desktop.windowServer().setTab(window, "https://example.com/");
  desktop.advance(0.3);
  EXPECT_EQ(compositor.grayShare(window), 1.0) << "not heard without trust";
  desktop.advance(5);
  ASSERT_EQ(compositor.grayShare(window), 0.0) << "the backup reading";

  // The person asks for trust in the setup window and grants it in the system's settings.
  driver.press(setup, "Allow\u2026", "button");
  EXPECT_EQ(accessibility.prompts(), 1);
  accessibility.setTrusted(true);
  desktop.advance(1);
  driver.idle();
  EXPECT_NE(driver.find(setup, "Allowed", "text"), std::nullopt);

  // The next reading starts the observers: from then on a tab switch is heard at once.
  desktop.advance(5);
  desktop.windowServer().setTab(window, "https://www.youtube.com/watch?v=b");
  desktop.advance(0.3);
  EXPECT_EQ(compositor.grayShare(window), 1.0) << "heard at once";
  application.onMainThread([&] { application.terminate(); });
}

TEST_F(AppDelegateTest, AnUpdaterThatRefusesToStartIsOneLineAndTheApplicationRunsOn) {
  SimClient::Options options;
  options.variables["PALEWICK_DATA_DIR"] = "/data";
  options.updaterRefusal = "The feed is missing.";
  SimClient& client = desktop.addClient(options);
  const auto delegate = launch(client);
  ASSERT_EQ(delegate->launch(), Launch::running);
  EXPECT_EQ(linesOf(client),
            std::vector<std::string>{"not checking for updates: The feed is missing."});
  EXPECT_EQ(client.shell().updater().startAttempts(), 1);
  EXPECT_NE(Inspect::controller(*delegate), nullptr);
  auto& application = SimUI::of(desktop).application(client);
  SimUIDriver driver(desktop, application);
  driver.click("Set Up Palewick");
  application.answerAlert("OK");
  EXPECT_TRUE(driver.chooseMainMenuItem("", "Check for Updates\u2026"));
  application.answerAlert("OK");
  EXPECT_TRUE(driver.chooseMenuItem({"Check for Updates\u2026"}));
  const auto& checks = client.shell().updater().checks();
  ASSERT_EQ(checks.size(), 2u);
  EXPECT_EQ(checks[0],
            application.mainMenu()->items()[0]->submenu()->item("Check for Updates\u2026"))
      << "the item is the sender";
}

// The update framework's stand-in answers each check the person asks for with its alert, one
// button, and the check is the desktop's to note, not the application's to log.
TEST_F(AppDelegateTest, CheckForUpdatesShowsTheFrameworksAlertAndTheDesktopNotesTheCheck) {
  SimClient& client = copy();
  const auto delegate = launch(client);
  ASSERT_EQ(delegate->launch(), Launch::running);
  auto& application = SimUI::of(desktop).application(client);
  SimUIDriver driver(desktop, application);
  const auto lines = linesOf(client);
  application.answerAlert("OK");
  EXPECT_TRUE(driver.chooseMenuItem({"Check for Updates\u2026"}));
  ASSERT_FALSE(application.alerts().empty());
  const auto& alert = application.alerts().back();
  EXPECT_EQ(alert.messageText, "Updates are not checked on this machine");
  EXPECT_EQ(alert.shownButtons(), std::vector<std::string>{"OK"});
  EXPECT_EQ(linesOf(client), lines) << "nothing in the application's log";
  std::vector<std::string> events;
  for (const auto& entry : desktop.transcript().entries()) {
    if (entry.kind == SimTranscript::Kind::event) events.push_back(entry.text);
  }
  EXPECT_NE(std::ranges::find(events, "Palewick: update check, not checked on this machine"),
            events.end());
}

TEST_F(AppDelegateTest, TheMainMenuHasTheApplicationAndEditMenusWithTheirKeysAndTargets) {
  SimClient& client = copy();
  const auto delegate = launch(client);
  ASSERT_EQ(delegate->launch(), Launch::running);
  const auto main = SimUI::of(desktop).application(client).mainMenu();
  ASSERT_NE(main, nullptr);
  std::vector<std::string> seen;
  for (const auto& top : main->items()) {
    ASSERT_TRUE(top->hasSubmenu());
    seen.push_back("[" + top->title() + "|" + top->submenu()->title() + "]");
    for (const auto& item : top->submenu()->items()) {
      const auto* target = item->target();
      seen.push_back(item->title() + " " + item->action() + " " + item->keyEquivalentText() + " " +
                     (target == nullptr          ? "chain"
                      : target == delegate.get() ? "delegate"
                                                 : "?"));
    }
  }
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "[|]",
                      "About Palewick showAbout  delegate",
                      "Check for Updates\u2026 checkForUpdates:  delegate",
                      "Settings\u2026 showSettings \u2318, delegate",
                      "Close Window performClose: \u2318W chain",
                      "Quit Palewick terminate: \u2318Q chain",
                      "[|Edit]",
                      "Undo undo: \u2318Z chain",
                      "Redo redo: \u21e7\u2318Z chain",
                      "Cut cut: \u2318X chain",
                      "Copy copy: \u2318C chain",
                      "Paste paste: \u2318V chain",
                      "Select All selectAll: \u2318A chain",
                  }));
}

TEST_F(AppDelegateTest, AboutCommandWAndCommandQWorkThroughTheMainMenu) {
  WatchedFiles files(desktop.files());
  SimClient::Options options;
  options.variables["PALEWICK_DATA_DIR"] = "/data";
  options.files = &files;
  SimClient& client = desktop.addClient(options);
  auto& application = SimUI::of(desktop).application(client);
  const auto delegate = launch(client);
  ASSERT_EQ(delegate->launch(), Launch::running);
  SimUIDriver driver(desktop, application);
  ASSERT_EQ(application.keyWindow(), application.window("Set Up Palewick"));

  // "About Palewick" opens the About window, and brings it back in front later.
  ASSERT_TRUE(driver.chooseMainMenuItem("", "About Palewick"));
  ASSERT_NE(application.window("About Palewick"), nullptr);
  EXPECT_EQ(application.keyWindow(), application.window("About Palewick"));
  driver.click("Set Up Palewick");
  ASSERT_TRUE(driver.chooseMainMenuItem("", "About Palewick"));
  EXPECT_EQ(application.windows().front(), application.window("About Palewick"));
  EXPECT_EQ(application.windows().size(), 2u) << "the same About window";

  // Command-W closes the key window.
  EXPECT_TRUE(driver.pressKey({ui::KeyAction::Verb::command, "w"}));
  EXPECT_FALSE(application.window("About Palewick")->isVisible());
  EXPECT_TRUE(application.window("Set Up Palewick")->isVisible());

  // Command-comma reaches the delegate's "showSettings".
  EXPECT_TRUE(driver.pressKey({ui::KeyAction::Verb::command, ","}));

  // Command-Q terminates the application normally: the controller stops once.
  const auto saves = [&] { return std::ranges::count(files.written, "/data/running.json"); };
  const auto before = saves();
  EXPECT_TRUE(driver.pressKey({ui::KeyAction::Verb::command, "q"}));
  EXPECT_TRUE(application.isTerminated());
  EXPECT_EQ(saves(), before + 1);
  desktop.powerOff();
  desktop.advance(1);
  EXPECT_EQ(saves(), before + 1) << "stopped once";
}

TEST_F(AppDelegateTest, TheStatusMenuOpensTheSetupAndAboutWindows) {
  desktop.shell().defaults().put("com.palewick.Palewick", "SetupSeen", plist::Value{true});
  SimClient& client = copy();
  auto& application = SimUI::of(desktop).application(client);
  const auto delegate = launch(client);
  ASSERT_EQ(delegate->launch(), Launch::running);
  EXPECT_TRUE(application.windows().empty()) << "seen, and no browser lacks access";
  SimUIDriver driver(desktop, application);
  ASSERT_TRUE(driver.chooseMenuItem({"Set Up Palewick\u2026"}));
  EXPECT_TRUE(application.window("Set Up Palewick")->isVisible());
  ASSERT_TRUE(driver.chooseMenuItem({"About Palewick"}));
  EXPECT_EQ(application.keyWindow(), application.window("About Palewick"));
  EXPECT_EQ(application.windows().size(), 2u);
}

// A running copy over "/data" with youtube.com and the app Game listed, its setup seen, no
// browser installed: no window shows at start.
class SettingsAppDelegateTest : public AppDelegateTest {
 protected:
  void SetUp() override {
    desktop.files().createFolder("/data");
    desktop.files().writeFileAtomically(
        "/data/rules.json",
        testing::readFixture("../Scenarios/Fixtures/controller/gray-right-away.json"));
    desktop.shell().defaults().put("com.palewick.Palewick", "SetupSeen", plist::Value{true});
    client = &copy();
    application = &SimUI::of(desktop).application(*client);
    delegate = launch(*client);
    ASSERT_EQ(delegate->launch(), Launch::running);
    ASSERT_NE(Inspect::settingsWindow(*delegate), nullptr);
    driver = std::make_unique<SimUIDriver>(desktop, *application);
  }
  SettingsModel& model() { return Inspect::settingsWindow(*delegate)->model(); }
  ui::Window* settings() { return Inspect::settingsWindow(*delegate)->window().get(); }
  std::string title() { return settings()->title(); }
  bool command(const std::string& key) {
    return driver->pressKey({ui::KeyAction::Verb::command, key});
  }

  SimClient* client = nullptr;
  SimApplication* application = nullptr;
  std::shared_ptr<AppDelegate> delegate;
  std::unique_ptr<SimUIDriver> driver;
};

TEST_F(SettingsAppDelegateTest, TheStatusMenuLeadsToTheSettingsWindowItsPagesAndTheStatistics) {
  EXPECT_TRUE(application->windows().empty());
  ASSERT_TRUE(driver->chooseMenuItem({"Settings\u2026"}));
  ASSERT_NE(settings(), nullptr);
  EXPECT_TRUE(settings()->isVisible());
  EXPECT_EQ(application->keyWindow(), settings());
  const auto first = *model().page;

  // The usage line opens the statistics page.
  driver->openStatusMenu();
  const auto usage = driver->menuItems()[1].title;
  driver->closeMenu();
  ASSERT_TRUE(driver->chooseMenuItem({usage})) << usage;
  EXPECT_EQ(*model().page, SettingsModel::Page::stats());
  EXPECT_EQ(title(), "Last 7 Days");
  EXPECT_NE(first, SettingsModel::Page::stats());

  // A rule's "Edit rule…" opens its page.
  ASSERT_TRUE(driver->chooseMenuItem({"Your sites and apps", "Game", "Edit rule\u2026"}));
  EXPECT_EQ(title(), "Game");
  EXPECT_EQ(application->windows().size(), 1u);
}

// The fixed texts of the About window, the setup window (no browser installed) and the days-off
// page, as their windows draw them, in order.
TEST_F(SettingsAppDelegateTest, EachWindowDrawsItsFixedTexts) {
  struct Case {
    std::vector<std::string> menuItem;
    const char* window;
    std::string keysFrom;  // only the elements whose key begins so
    std::vector<std::string> shown;
  };
  const std::vector<Case> cases{
      {{"About Palewick"},
       "About Palewick",
       "/0",
       {"text Palewick",
        "text Bring back your focus.",
        "text Version 1.0 (1)",
        "text Palewick turns the websites and apps you choose black and white once you reach "
        "the limits you set. It's a nudge, not a lock: everything still works, it just gets "
        "less tempting.",
        "text Why color?",
        "text Color pulls your attention (Wolfe & Horowitz, 2004). Take it away, and the pull "
        "fades: in published studies, people who turned their phones gray used them 20 to 50 "
        "minutes less a day (for example, Zimmermann & Sobolev, 2023).",
        "text How it works",
        "text 1. List the sites and apps that pull you in.",
        "text 2. Set limits: minutes, opens, active hours, days off.",
        "text 3. Use your Mac as usual. When you reach a limit, that site or app turns gray. The "
        "last 7 days show how it's going.",
        "text What's different",
        "text \u2022 No browser extension needed.",
        "text \u2022 Only the window showing a listed site or app goes gray.",
        "text \u2022 Works on any number of displays, in any arrangement.",
        "text \u2022 Private: what you browse and use never leaves your Mac.",
        "text Privacy",
        "text Your sites, apps, limits, and stats stay on this Mac. Palewick goes online only to "
        "check for updates.",
        "text Research",
        "text These studies tested grayscale on phones. Palewick brings the same idea to your "
        "Mac. It isn't a medical treatment.",
        "link Wolfe & Horowitz, 2004",
        "text Color is one of the features that guide attention",
        "link Zimmermann & Sobolev, 2023",
        "text Randomized field experiment: grayscale cut screen time at once",
        "link Holte & Ferraro, 2020",
        "text About 38 minutes a day less",
        "link Holte, Giesen & Ferraro, 2021",
        "text 133 students: less screen time and anxiety in grayscale",
        "link Dekker & Baumgartner, 2023",
        "text About 20 minutes a day less"}},
      {{"Set Up Palewick\u2026"},
       "Set Up Palewick",
       "/",
       {"text Palewick turns a browser window gray while it shows a site on your list.",
        "groupBox Browser access (required)",
        "text Palewick reads the address of the page in each window, never the page itself. "
        "macOS can only ask about a browser while it's open.",
        "groupBox Accessibility (recommended)", "text Not allowed", "button Allow\u2026",
        "text With it, tab changes show right away. Without it, they show within 5 seconds.",
        "button Done"}},
      {{"Settings\u2026"},
       "Days Off",
       "/#detail/#daysOff/",
       {"section ", "text Days off",
        "text On a day off, every site and app stays in color on every display. Keep gray and "
        "Gray this window still work.",
        "section Your days off", "text No days off yet.", "section Add a day off", "textField Name",
        "datePicker Date", "picker Repeats", "button Add day off"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.window);
    if (c.menuItem.front() == "Settings\u2026") model().page = SettingsModel::Page::daysOff();
    ASSERT_TRUE(driver->chooseMenuItem(c.menuItem));
    std::vector<std::string> shown;
    for (const auto& e : driver->elements(c.window)) {
      if (e.key.starts_with(c.keysFrom) && e.role != "scrollView") {
        shown.push_back(e.role + " " + e.label);
      }
    }
    EXPECT_EQ(shown, c.shown);
  }
  // The segmented picker draws both of its choices, left to right.
  EXPECT_NE(driver->text("Days Off").find("Repeats | This year only | Every year |"),
            std::string::npos)
      << driver->text("Days Off");
}

TEST_F(SettingsAppDelegateTest, CommandCommaOpensTheSettingsWithoutSelectingASiteAlsoWhenOpen) {
  ASSERT_TRUE(driver->chooseMenuItem({"About Palewick"}));
  ASSERT_TRUE(command(","));
  ASSERT_NE(settings(), nullptr);
  EXPECT_EQ(application->keyWindow(), settings());

  // On another page, behind the About window: Command-comma brings it back as it was.
  model().page = SettingsModel::Page::daysOff();
  driver->idle();
  driver->click("About Palewick");
  ASSERT_TRUE(command(","));
  EXPECT_EQ(application->keyWindow(), settings());
  EXPECT_EQ(*model().page, SettingsModel::Page::daysOff()) << "no site selected";
  EXPECT_EQ(application->windows().size(), 2u) << "one settings window";
}

TEST_F(SettingsAppDelegateTest, UndoAndRedoReachTheAddBoxThroughTheEditMenu) {
  EXPECT_FALSE(command(",")) << "no main menu while the application is not active";
  ASSERT_TRUE(driver->chooseMenuItem({"Settings\u2026"}));
  const std::string field = AddBox::placeholder();
  driver->type(title(), field, "example.org");
  EXPECT_EQ(*model().newHost, "example.org");

  ASSERT_TRUE(driver->chooseMainMenuItem("Edit", "Undo"));
  EXPECT_EQ(*model().newHost, "");
  ASSERT_TRUE(driver->chooseMainMenuItem("Edit", "Redo"));
  EXPECT_EQ(*model().newHost, "example.org");

  // Command-Z and Shift-Command-Z are the Edit menu's keys.
  bool taken = false;
  application->onMainThread([&] { taken = application->performKeyEquivalent("z"); });
  EXPECT_TRUE(taken);
  EXPECT_EQ(*model().newHost, "");
  application->onMainThread([&] { taken = application->performKeyEquivalent("Z"); });
  EXPECT_TRUE(taken);
  EXPECT_EQ(*model().newHost, "example.org");

  // Without a focused text field the Edit menu's items have nobody to go to.
  ASSERT_TRUE(driver->chooseMenuItem({"About Palewick"}));
  EXPECT_FALSE(driver->chooseMainMenuItem("Edit", "Undo"));
}

}  // namespace
}  // namespace palewick
