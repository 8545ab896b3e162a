#include "PalewickApp/StatusMenu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "PalewickApp/GrayController.h"
#include "PalewickApp/GrayControllerInspection.h"
#include "Platform/Sim/SimAppBundles.h"
#include "Platform/Sim/SimBrowsers.h"
#include "Platform/Sim/SimDesktop.h"
#include "Platform/Sim/SimSkyLight.h"
#include "Platform/Sim/SimUI.h"
#include "Platform/Sim/SimUIDriver.h"
#include "Support/CopyDesktop.h"
#include "Support/Sandbox.h"

namespace palewick {
namespace {

constexpr const char* chrome = "com.google.Chrome";
constexpr const char* safari = "com.apple.Safari";
const std::filesystem::path data = "/data";
const std::filesystem::path rulesFile = data / "rules.json";
// youtube.com, gray from its first visit, and the app Game.
constexpr const char* grayRightAway = "../Scenarios/Fixtures/controller/gray-right-away.json";
using Permission = SimBrowsers::Permission;
using Entry = SimUIDriver::MenuEntry;

// One copy of the application on a desktop in Berlin at 10:00: its gray controller over the
// data folder "/data", its status item with the status menu, and what the menu's callbacks were
// asked to open. Browsers and apps are launched before `start()`.
class Copy {
 public:
  Copy() {
    testing::startInBerlin(desktop);
    desktop.install(chrome, "Google Chrome");
    desktop.install(safari, "Safari");
    desktop.files().createFolder(data);
  }
  ~Copy() {
    statusMenu.reset();
    controller.reset();
  }
  Copy(const Copy&) = delete;
  Copy& operator=(const Copy&) = delete;

  void rules(const std::string& fixture) {
    desktop.files().writeFileAtomically(rulesFile, testing::readFixture(fixture));
  }
  // A browser with one window showing `tab` (none: no window).
  SimWindowServer::WindowNumber browser(const char* bundleID, Permission permission,
                                        std::optional<std::string> tab, double top = 80) {
    if (!processes.contains(bundleID)) {
      processes[bundleID] = testing::launchBrowser(desktop, bundleID, permission);
    }
    if (!tab) return 0;
    return testing::openTab(desktop, *processes[bundleID], *tab, top);
  }
  void app(const char* bundleID, std::optional<std::string> name) {
    SimDesktop::Launch launch;
    launch.bundleIdentifier = bundleID;
    launch.name = name;
    launch.policy = ActivationPolicy::regular;
    processes[bundleID] = desktop.launch(launch);
    desktop.activate(processes[bundleID]->processIdentifier());
  }

  void start(SimClient::Options options = {}) {
    client = &desktop.addClient(options);
    application = &SimUI::of(desktop).application(*client);
    driver = std::make_unique<SimUIDriver>(desktop, *application);
    onMainThread([this] {
      PlatformServices& services = client->services();
      controller =
          std::make_unique<GrayController>(services, RuleStore(data, services.files, services.log));
      statusMenu = StatusMenu::make(
          *controller, services, [this] { opened.emplace_back("setup"); },
          [this] { opened.emplace_back("stats"); }, [this] { opened.emplace_back("about"); },
          [this](const std::optional<SiteRule>& rule) {
            opened.push_back("settings " + (rule ? rule->host : std::string("-")));
          });
      auto item = application->statusBar().statusItem(ui::StatusItem::variableLength);
      auto menu = std::make_shared<ui::Menu>();
      menu->setDelegate(statusMenu);
      item->setMenu(menu);
      controller->start();
    });
    desktop.advance(1);
  }
  void onMainThread(std::function<void()> work) {
    client->services().runLoop.afterDelay(0, std::move(work));
    desktop.settle();
  }

  // The menu as it opens (or a submenu along `path`), then closed again.
  std::vector<Entry> shown(const std::vector<std::string>& path = {}) {
    driver->openStatusMenu();
    auto entries = driver->menuItems(path);
    driver->closeMenu();
    return entries;
  }
  // The titles, a separator as "-".
  std::vector<std::string> titles(const std::vector<std::string>& path = {}) {
    std::vector<std::string> out;
    for (const auto& e : shown(path)) out.push_back(e.isSeparator ? "-" : e.title);
    return out;
  }
  std::string statusLine() { return shown().front().title; }
  // Whether the menu's item titled `title` shows a check mark; a failure when there is none.
  bool checked(const std::string& title) {
    for (const auto& e : shown()) {
      if (e.title == title) return e.checked;
    }
    ADD_FAILURE() << "no item " << title;
    return false;
  }
  // The titles between the usage line and the color section's separator: the front window's
  // section and the last used app's.
  std::vector<std::string> middle() {
    const auto all = titles();
    const auto color = std::find_if(all.begin(), all.end(), [](const std::string& t) {
      return t == "Show in color for" || t.starts_with("Resume graying");
    });
    if (all.size() < 2 || color == all.end() || color - all.begin() < 3) return {};
    return {all.begin() + 2, color - 1};
  }

  SimDesktop desktop;
  std::map<std::string, std::shared_ptr<SimProcess>> processes;
  SimClient* client = nullptr;
  SimApplication* application = nullptr;
  std::unique_ptr<SimUIDriver> driver;
  std::unique_ptr<GrayController> controller;
  std::shared_ptr<StatusMenu> statusMenu;
  std::vector<std::string> opened;
};

TEST(StatusMenuTest, TheStatusLineTakesTheFirstCaseThatApplies) {
  struct Case {
    const char* name;
    std::function<void(Copy&)> before;  // before start
    std::function<void(Copy&)> after;   // after start
    std::string status;
    std::optional<std::string> notAllowedLine;
  };
  const auto youtube = [](Copy& c) {
    c.rules(grayRightAway);
    c.browser(chrome, Permission::allowed, "https://www.youtube.com/watch");
  };
  const std::vector<Case> cases{
      {"unreadable rules win over everything",
       [&](Copy& c) {
         c.rules("Rules/not-json.json");
         c.browser(chrome, Permission::denied, "https://www.youtube.com/");
         c.desktop.find<SimSkyLight>()->setFrameworkPresent(false);
       },
       {},
       "Your rules file couldn't be read, so it was left as it is",
       std::nullopt},
      {"rules of a newer version",
       [](Copy& c) {
         c.rules("Rules/v4-newer.json");
         c.desktop.find<SimSkyLight>()->setFrameworkPresent(false);
       },
       {},
       "Your rules file needs a newer version of this app",
       std::nullopt},
      {"graying unavailable with a browser open",
       [&](Copy& c) {
         youtube(c);
         c.desktop.find<SimSkyLight>()->setFrameworkPresent(false);
       },
       {},
       "Graying isn't available on this version of macOS",
       std::nullopt},
      {"no browser",
       [](Copy& c) { c.rules(grayRightAway); },
       {},
       "No supported browser is open",
       std::nullopt},
      {"no browser during a color pause", [](Copy& c) { c.rules(grayRightAway); },
       [](Copy& c) { c.onMainThread([&] { c.controller->showInColor(5); }); },
       "No supported browser is open", std::nullopt},
      {"the only browser refuses",
       [](Copy& c) { c.browser(chrome, Permission::denied, "https://www.youtube.com/"); },
       {},
       "Allow control of Google Chrome in System Settings \u203a Privacy & Security \u203a "
       "Automation",
       std::nullopt},
      {"a color pause while a browser answers", youtube,
       [](Copy& c) { c.onMainThread([&] { c.controller->showInColor(5); }); },
       "Showing every site in color", std::nullopt},
      {"a listed front site, another browser refusing",
       [&](Copy& c) {
         youtube(c);
         c.browser(safari, Permission::denied, std::nullopt);
       },
       {},
       "youtube.com: Gray now",
       "Safari isn't allowed yet: choose Set Up Palewick\u2026"},
      {"an unlisted front site counts the rules, apps included",
       [](Copy& c) {
         c.rules(grayRightAway);
         c.browser(chrome, Permission::allowed, "https://example.org/");
       },
       {},
       "2 sites on your list",
       std::nullopt},
      {"one rule",
       [](Copy& c) {
         c.rules(grayRightAway);
         c.browser(chrome, Permission::allowed, "about:blank");
       },
       [](Copy& c) {
         c.onMainThread(
             [&] { c.controller->removeSite(*c.controller->rules().app("com.example.Game")); });
       },
       "1 site on your list", std::nullopt},
      {"no rule",
       [](Copy& c) { c.browser(chrome, Permission::allowed, "https://example.org/"); },
       {},
       "No sites on your list yet",
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Copy copy;
    c.before(copy);
    copy.start();
    if (c.after) c.after(copy);
    const auto entries = copy.shown();
    ASSERT_GE(entries.size(), 2u);
    EXPECT_EQ(entries[0].title, c.status);
    EXPECT_FALSE(entries[0].enabled);
    if (c.notAllowedLine) {
      EXPECT_EQ(entries[1].title, *c.notAllowedLine);
      EXPECT_FALSE(entries[1].enabled);
    } else {
      EXPECT_TRUE(entries[1].enabled) << entries[1].title;  // the usage line
    }
  }
}

TEST(StatusMenuTest, SectionsComeInOrderAndOnlyInformationLinesAndSeparatorsAreDisabled) {
  const std::vector<std::string> tail{"-",
                                      "Show in color for",
                                      "-",
                                      "Your sites and apps",
                                      "About Palewick",
                                      "Set Up Palewick\u2026",
                                      "Open at Login",
                                      "Check for Updates\u2026",
                                      "Settings\u2026",
                                      "-",
                                      "Quit Palewick"};
  const auto with = [&](std::vector<std::string> head) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  {
    SCOPED_TRACE("unlisted front site and unlisted app");
    Copy copy;
    copy.rules(grayRightAway);
    copy.browser(chrome, Permission::allowed, "https://www.example.org/");
    copy.app("com.example.Editor", "Editor");
    copy.start();
    const auto usage = copy.controller->usageSummary().menuLine();
    EXPECT_EQ(copy.titles(),
              with({"2 sites on your list", usage, "-", "Add example.org to your list",
                    "Gray this window, all tabs", "-", "Add Editor to your list"}));
    for (const auto& e : copy.shown()) {
      EXPECT_EQ(e.enabled, !e.isSeparator && e.title != "2 sites on your list") << e.title;
      EXPECT_FALSE(e.checked) << e.title;
      const bool keyed = e.title == "Settings\u2026" || e.title == "Quit Palewick";
      EXPECT_EQ(e.keyEquivalent.empty(), !keyed) << e.title;
    }
    EXPECT_EQ(copy.shown()[copy.shown().size() - 1].keyEquivalent, "\u2318Q");
  }
  {
    SCOPED_TRACE("listed front site, listed app, color pause");
    Copy copy;
    copy.rules(grayRightAway);
    copy.browser(chrome, Permission::allowed, "https://m.youtube.com/");
    copy.app("com.example.Game", "Game");
    copy.start();
    copy.onMainThread([&] { copy.controller->showInColor(std::nullopt); });
    const auto usage = copy.controller->usageSummary().menuLine();
    auto expected = with({"Showing every site in color", usage, "-", "Keep youtube.com gray",
                          "Edit youtube.com's rule\u2026", "Gray this window, all tabs", "-",
                          "Keep Game gray", "Edit Game's rule\u2026"});
    expected[10] = "Resume graying (color until you quit your browsers)";
    EXPECT_EQ(copy.titles(), expected);
    EXPECT_EQ(copy.titles({"Your sites and apps"}),
              (std::vector<std::string>{"youtube.com", "Game"}));
    const auto one = copy.shown({"Your sites and apps", "Game"});
    ASSERT_EQ(one.size(), 3u);
    EXPECT_FALSE(one[0].enabled);
    EXPECT_EQ(one[1].title, "Edit rule\u2026");
    EXPECT_EQ(one[2].title, "Remove");
    EXPECT_TRUE(one[1].enabled && one[2].enabled);
  }
  {
    SCOPED_TRACE("no browser, no rule, no used app, a copy outside the Applications folders");
    Copy copy;
    SimClient::Options downloads;
    downloads.bundleURL = "/Users/someone/Downloads/Palewick.app";
    copy.start(downloads);
    const auto all = copy.titles();
    EXPECT_EQ(std::find(all.begin(), all.end(), "Open at Login"), all.end());
    EXPECT_EQ(copy.titles({"Show in color for"}),
              (std::vector<std::string>{"2 minutes", "5 minutes", "10 minutes", "15 minutes",
                                        "30 minutes", "Rest of this browsing session"}));
    const auto list = copy.shown({"Your sites and apps"});
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].title, "Add a website: open it in your browser, then choose Add");
    EXPECT_FALSE(list[0].enabled);
    EXPECT_EQ(copy.statusLine(), "No supported browser is open");
  }
}

TEST(StatusMenuTest, EveryOpeningReadsOnceAndRebuildsEverything) {
  Copy copy;
  copy.rules(grayRightAway);
  copy.browser(chrome, Permission::allowed, "https://www.youtube.com/");
  copy.start();
  auto& menu = *copy.application->statusBar().items().front()->menu();
  const auto before = GrayControllerInspection(*copy.controller).readingsStarted();
  copy.driver->openStatusMenu();
  EXPECT_EQ(GrayControllerInspection(*copy.controller).readingsStarted(), before + 1);
  std::vector<std::weak_ptr<ui::MenuItem>> first(menu.items().begin(), menu.items().end());
  const auto count = menu.numberOfItems();
  copy.driver->closeMenu();
  copy.driver->openStatusMenu();
  EXPECT_EQ(GrayControllerInspection(*copy.controller).readingsStarted(), before + 2);
  EXPECT_EQ(menu.numberOfItems(), count);
  for (const auto& item : first) EXPECT_TRUE(item.expired()) << "left over from the first";
  EXPECT_FALSE(menu.autoenablesItems());
}

TEST(StatusMenuTest, AHandlerActsOnWhatTheMenuShowedEvenAfterTheFrontWindowChanged) {
  Copy copy;
  copy.rules(grayRightAway);
  const auto front = copy.browser(chrome, Permission::allowed, "https://www.example.org/", 80);
  const auto other = copy.browser(chrome, Permission::allowed, "https://news.example/", 120);
  copy.desktop.windowServer().raise(front);
  copy.start();
  ASSERT_EQ(copy.controller->windows().front().screenWindow->number, front);
  const auto frontKey = copy.controller->windows().front().key;

  copy.driver->openStatusMenu();
  copy.desktop.windowServer().raise(other);
  copy.desktop.windowServer().setTab(front, "https://elsewhere.example/");
  copy.desktop.advance(1);  // the change signals give a reading meanwhile
  EXPECT_TRUE(copy.driver->chooseMenuItem({"Gray this window, all tabs"}));
  EXPECT_TRUE(copy.controller->requests().contains(frontKey));

  copy.driver->openStatusMenu();
  const auto titles = copy.titles();
  copy.driver->openStatusMenu();
  ASSERT_TRUE(copy.driver->menuItems().size() > 3);
  copy.desktop.windowServer().setTab(other, "https://third.example/");
  copy.desktop.advance(1);
  // The item built for news.example adds news.example and opens the settings on it.
  EXPECT_NE(std::find(titles.begin(), titles.end(), "Add news.example to your list"), titles.end());
  EXPECT_TRUE(copy.driver->chooseMenuItem({"Add news.example to your list"}));
  EXPECT_TRUE(copy.controller->rules().site("news.example"));
  EXPECT_FALSE(copy.controller->rules().site("third.example"));
  EXPECT_EQ(copy.opened, std::vector<std::string>{"settings news.example"});
  EXPECT_NE(copy.desktop.files().readFile(rulesFile).find("\"news.example\""), std::string::npos);
}

TEST(StatusMenuTest, KeepGrayTogglesFromTheShownStateAndAddingOpensTheNewRule) {
  Copy copy;
  copy.rules(grayRightAway);
  copy.browser(chrome, Permission::allowed, "https://www.youtube.com/");
  copy.start();
  const auto keep = [&] { return copy.checked("Keep youtube.com gray"); };
  const auto pin = [&] { return copy.controller->rules().site("youtube.com")->pin; };
  EXPECT_FALSE(keep());
  EXPECT_TRUE(copy.driver->chooseMenuItem({"Keep youtube.com gray"}));
  EXPECT_EQ(pin(), SitePin::grayThisSite);
  EXPECT_TRUE(keep());
  EXPECT_NE(copy.desktop.files().readFile(rulesFile).find("\"grayThisSite\""), std::string::npos);
  EXPECT_TRUE(copy.driver->chooseMenuItem({"Keep youtube.com gray"}));
  EXPECT_EQ(pin(), SitePin::followSettings);

  // Pinned in color: no check mark, and choosing it pins it gray.
  copy.onMainThread([&] {
    copy.controller->setPin(SitePin::showInColor, *copy.controller->rules().site("youtube.com"));
  });
  EXPECT_FALSE(keep());
  EXPECT_TRUE(copy.driver->chooseMenuItem({"Keep youtube.com gray"}));
  EXPECT_EQ(pin(), SitePin::grayThisSite);

  EXPECT_TRUE(copy.driver->chooseMenuItem({"Edit youtube.com's rule\u2026"}));
  EXPECT_TRUE(copy.driver->chooseMenuItem({"Your sites and apps", "Game", "Edit rule\u2026"}));
  EXPECT_TRUE(copy.driver->chooseMenuItem({"Settings\u2026"}));
  EXPECT_EQ(copy.opened, (std::vector<std::string>{"settings youtube.com",
                                                   "settings app:com.example.Game", "settings -"}));
  copy.opened.clear();
  EXPECT_TRUE(copy.driver->chooseMenuItem({copy.controller->usageSummary().menuLine()}));
  EXPECT_TRUE(copy.driver->chooseMenuItem({"About Palewick"}));
  EXPECT_TRUE(copy.driver->chooseMenuItem({"Set Up Palewick\u2026"}));
  EXPECT_EQ(copy.opened, (std::vector<std::string>{"stats", "about", "setup"}));
  EXPECT_TRUE(copy.driver->chooseMenuItem({"Your sites and apps", "Game", "Remove"}));
  EXPECT_FALSE(copy.controller->rules().app("com.example.Game"));
  EXPECT_EQ(copy.titles({"Your sites and apps"}), std::vector<std::string>{"youtube.com"});
}

TEST(StatusMenuTest, ShowInColorForFifteenMinutesLiftsTheOverlaysUntilThePeriodEnds) {
  Copy copy;
  copy.rules(grayRightAway);
  copy.browser(chrome, Permission::allowed, "https://www.youtube.com/");
  copy.start();
  ASSERT_EQ(GrayControllerInspection(*copy.controller).overlays().size(), 1u);
  EXPECT_TRUE(copy.driver->chooseMenuItem({"Show in color for", "15 minutes"}));
  EXPECT_TRUE(GrayControllerInspection(*copy.controller).overlays().empty());
  const auto titles = copy.titles();
  const auto resume = std::find_if(titles.begin(), titles.end(), [](const std::string& t) {
    return t.starts_with("Resume graying (color until ");
  });
  ASSERT_NE(resume, titles.end());
  EXPECT_EQ(*resume, "Resume graying (color until " +
                         copy.client->services().calendar.current().shortTimeText(
                             *copy.controller->showInColorUntil()) +
                         ")");
  copy.desktop.advance(14 * 60);
  EXPECT_TRUE(GrayControllerInspection(*copy.controller).overlays().empty());
  copy.desktop.advance(60 + 6);  // the period's end, then the backup reading
  EXPECT_EQ(GrayControllerInspection(*copy.controller).overlays().size(), 1u);

  // Resuming ends a pause at once, with its line and a reading.
  EXPECT_TRUE(copy.driver->chooseMenuItem({"Show in color for", "Rest of this browsing session"}));
  EXPECT_TRUE(GrayControllerInspection(*copy.controller).overlays().empty());
  const auto readings = GrayControllerInspection(*copy.controller).readingsStarted();
  EXPECT_TRUE(copy.driver->chooseMenuItem({"Resume graying (color until you quit your browsers)"}));
  EXPECT_EQ(GrayControllerInspection(*copy.controller).readingsStarted(),
            readings + 2);  // the opening's and the resume's
  EXPECT_FALSE(copy.controller->showInColorUntil());
  EXPECT_EQ(GrayControllerInspection(*copy.controller).overlays().size(), 1u);
}

TEST(StatusMenuTest, OpenAtLoginShowsTheServiceAsBuiltAndAsksItAgainWhenChosen) {
  Copy copy;
  copy.start();
  auto& service = copy.client->shell().loginItems();
  const auto checked = [&] { return copy.checked("Open at Login"); };
  EXPECT_FALSE(checked());
  service.setRequiresApproval(true);
  EXPECT_TRUE(copy.driver->chooseMenuItem({"Open at Login"}));
  EXPECT_EQ(service.registerCalls(), 1);
  EXPECT_EQ(service.status(), LoginItemService::Status::requiresApproval);
  EXPECT_FALSE(checked());
  // Still waiting for approval: choosing it asks to register again.
  EXPECT_TRUE(copy.driver->chooseMenuItem({"Open at Login"}));
  EXPECT_EQ(service.registerCalls(), 2);
  service.userApproves();
  EXPECT_TRUE(checked());
  // Built checked, but the service changed before the choice: it is read again.
  copy.driver->openStatusMenu();
  service.userRemoves();
  EXPECT_TRUE(copy.driver->chooseMenuItem({"Open at Login"}));
  EXPECT_EQ(service.registerCalls(), 3);
  EXPECT_EQ(service.unregisterCalls(), 0);
  service.setStatus(LoginItemService::Status::enabled);
  EXPECT_TRUE(copy.driver->chooseMenuItem({"Open at Login"}));
  EXPECT_EQ(service.unregisterCalls(), 1);
}

TEST(StatusMenuTest, OnlySettingsAndQuitAnswerKeysWhileTheMenuIsOpen) {
  Copy copy;
  copy.rules(grayRightAway);
  copy.browser(chrome, Permission::allowed, "https://www.youtube.com/");
  copy.app("com.example.Editor", "Editor");
  copy.start();
  std::string keys = "abcdefghijklmnoprstuvwxyzQ0123456789.;/";
  for (const char key : keys) {
    copy.driver->openStatusMenu();
    copy.driver->pressKey({ui::KeyAction::Verb::command, std::string(1, key)});
    EXPECT_TRUE(copy.driver->isMenuOpen()) << key;
    copy.driver->closeMenu();
  }
  EXPECT_TRUE(copy.opened.empty());
  copy.driver->openStatusMenu();
  copy.driver->pressKey({ui::KeyAction::Verb::command, ","});
  EXPECT_FALSE(copy.driver->isMenuOpen());
  EXPECT_EQ(copy.opened, std::vector<std::string>{"settings -"});
  copy.driver->openStatusMenu();
  copy.driver->pressKey({ui::KeyAction::Verb::command, "q"});
  EXPECT_TRUE(copy.application->isTerminated());
}

TEST(StatusMenuTest, TheFrontWindowIsLookedUpByItsWholeHostAndCanAlwaysBeGrayedOnDemand) {
  Copy copy;
  copy.rules(grayRightAway);
  const auto window = copy.browser(chrome, Permission::allowed, "about:blank");
  copy.start();
  copy.onMainThread([&] { ASSERT_TRUE(copy.controller->addSite("www.example.com")); });
  struct Case {
    const char* tab;
    std::vector<std::string> section;
  };
  const std::vector<Case> cases{
      // Listed under its whole host, so its own rule is shown and "example.com" is not offered.
      {"https://www.example.com/",
       {"-", "Keep www.example.com gray", "Edit www.example.com's rule\u2026",
        "Gray this window, all tabs"}},
      // Only "www." followed by a full stop is dropped.
      {"https://wwwx.example/",
       {"-", "Add wwwx.example to your list", "Gray this window, all tabs"}},
      {"https://www2.example/",
       {"-", "Add www2.example to your list", "Gray this window, all tabs"}},
      // No web address: nothing to add, but the window can still be grayed.
      {"about:blank", {"-", "Gray this window, all tabs"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tab);
    copy.desktop.windowServer().setTab(window, c.tab);
    EXPECT_EQ(copy.middle(), c.section);
  }

  // The check mark follows the request for the window.
  const auto grayThisWindow = [&] { return copy.checked("Gray this window, all tabs"); };
  EXPECT_FALSE(grayThisWindow());
  EXPECT_TRUE(copy.driver->chooseMenuItem({"Gray this window, all tabs"}));
  EXPECT_TRUE(grayThisWindow());
  EXPECT_TRUE(copy.driver->chooseMenuItem({"Gray this window, all tabs"}));
  EXPECT_FALSE(grayThisWindow());
}

TEST(StatusMenuTest, TheLastUsedAppIsLeftOutForABrowserAndForTheRuleTheFrontWindowShows) {
  constexpr const char* youtubeApp = "com.google.Chrome.app.youtube";
  struct Case {
    const char* name;
    const char* tab;
    std::function<void(Copy&)> use;
    std::vector<std::string> section;
  };
  const auto webApp = [](Copy& c) {
    installBundle(c.desktop, AppBundle::webApp(youtubeApp, "YouTube", "/Applications/YouTube.app",
                                               "https://www.youtube.com/", AppBundle::Via::crapp));
    c.app(youtubeApp, "YouTube");
  };
  const std::vector<Case> cases{
      {"a supported browser used last",
       "https://example.org/",
       [](Copy& c) {
         c.app("com.example.Editor", "Editor");
         c.desktop.activate(c.processes[chrome]->processIdentifier());
       },
       {"-", "Add example.org to your list", "Gray this window, all tabs"}},
      {"the web app of the front window's listed site",
       "https://www.youtube.com/",
       webApp,
       {"-", "Keep youtube.com gray", "Edit youtube.com's rule\u2026",
        "Gray this window, all tabs"}},
      {"the same web app beside an unlisted front site",
       "https://example.org/",
       webApp,
       {"-", "Add example.org to your list", "Gray this window, all tabs", "-",
        "Keep youtube.com gray", "Edit youtube.com's rule\u2026"}},
      {"an app without a name",
       "https://example.org/",
       [](Copy& c) { c.app("com.example.Nameless", std::nullopt); },
       {"-", "Add example.org to your list", "Gray this window, all tabs", "-",
        "Add com.example.Nameless to your list"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Copy copy;
    copy.rules(grayRightAway);
    copy.browser(chrome, Permission::allowed, c.tab);
    c.use(copy);
    copy.start();
    EXPECT_EQ(copy.middle(), c.section);
  }

  // An app without a name is listed under its bundle identifier.
  Copy copy;
  copy.rules(grayRightAway);
  copy.app("com.example.Nameless", std::nullopt);
  copy.start();
  EXPECT_TRUE(copy.driver->chooseMenuItem({"Add com.example.Nameless to your list"}));
  EXPECT_EQ(copy.opened, std::vector<std::string>{"settings app:com.example.Nameless"});
  EXPECT_EQ(copy.titles({"Your sites and apps"}),
            (std::vector<std::string>{"youtube.com", "Game", "com.example.Nameless"}));
  EXPECT_NE(copy.desktop.files().readFile(rulesFile).find("\"com.example.Nameless\""),
            std::string::npos);
}

TEST(StatusMenuTest, NothingOpensWhenTheRulesRefuseTheSiteOrAppOffered) {
  Copy copy;
  copy.rules(grayRightAway);
  // "www." alone leaves no host to add; a bundle identifier with a blank is no app key.
  copy.browser(chrome, Permission::allowed, "https://www./");
  copy.app("com.example.Odd App", "Odd");
  copy.start();
  const auto before = copy.desktop.files().readFile(rulesFile);
  EXPECT_EQ(copy.middle(),
            (std::vector<std::string>{"-", "Add  to your list", "Gray this window, all tabs", "-",
                                      "Add Odd to your list"}));
  EXPECT_TRUE(copy.driver->chooseMenuItem({"Add  to your list"}));
  EXPECT_TRUE(copy.driver->chooseMenuItem({"Add Odd to your list"}));
  EXPECT_TRUE(copy.opened.empty());
  EXPECT_EQ(copy.titles({"Your sites and apps"}),
            (std::vector<std::string>{"youtube.com", "Game"}));
  EXPECT_EQ(copy.desktop.files().readFile(rulesFile), before);
}

TEST(StatusMenuTest, ATimedColorPauseWhoseEndHasPassedShowsTheNextCaseBeforeItIsCleared) {
  Copy copy;
  copy.rules(grayRightAway);
  copy.browser(chrome, Permission::allowed, "https://www.youtube.com/");
  copy.start();
  EXPECT_TRUE(copy.driver->chooseMenuItem({"Show in color for", "2 minutes"}));
  copy.desktop.advance(119);
  auto titles = copy.titles();
  EXPECT_EQ(titles.front(), "Showing every site in color");
  EXPECT_EQ(std::find(titles.begin(), titles.end(), "Show in color for"), titles.end());
  // At its end the pause is still set, but no longer later than now.
  copy.desktop.advance(1);
  ASSERT_TRUE(copy.controller->showInColorUntil());
  titles = copy.titles();
  EXPECT_EQ(titles.front(), "youtube.com: Gray now");
  EXPECT_NE(std::find(titles.begin(), titles.end(), "Show in color for"), titles.end());
  EXPECT_EQ(std::find_if(titles.begin(), titles.end(),
                         [](const std::string& t) { return t.starts_with("Resume graying"); }),
            titles.end());
}

}  // namespace
}  // namespace palewick
