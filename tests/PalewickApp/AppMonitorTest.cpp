#include "PalewickApp/AppMonitor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Platform/Sim/SimAppBundles.h"
#include "Platform/Sim/SimDesktop.h"
#include "Platform/Sim/SimWindowServer.h"

namespace palewick {
namespace {

namespace fs = std::filesystem;

const std::optional<std::string> none;
const std::string notesShim = "com.google.Chrome.app.notes";
const std::string musicApp = "com.apple.Safari.WebApp.music";

// A copy of the application with its monitor over a desktop with a few installed apps: a
// listed ordinary app, an unlisted one, a web app of a listed site's subdomain and one of an
// unlisted site.
class AppMonitorTest : public ::testing::Test {
 protected:
  AppMonitorTest() {
    desktop.install("com.example.Editor", "Editor");
    desktop.install("com.example.Other", "Other");
    desktop.install("com.google.Chrome", "Google Chrome");
    desktop.install("com.apple.finder", "Finder");
    installBundle(desktop, AppBundle::webApp(notesShim, "Notes", "/Applications/Notes.app",
                                             "https://notes.example.org/", AppBundle::Via::crapp));
    installBundle(desktop,
                  AppBundle::webApp(musicApp, "Music", "/Applications/Music.app",
                                    "https://music.unlisted.example/", AppBundle::Via::manifest));
    RuleSet rules = RuleSet::fresh();
    rules.addApp("com.example.Editor", "Editor");
    rules.addApp("com.google.Chrome", "Chrome as an app");
    rules.addApp("com.palewick.Palewick", "Palewick itself");
    rules.addSite("example.org");
    monitor.setRules(rules);
    monitor.setOnChange([this](const std::string& text) { texts.push_back(text); });
  }

  std::shared_ptr<SimProcess> launch(const std::string& bundleID, bool background = true) {
    SimDesktop::Launch launch;
    launch.bundleIdentifier = bundleID;
    launch.background = background;
    return desktop.launch(launch);
  }
  std::vector<std::string> changes() {
    desktop.settle();
    return std::exchange(texts, {});
  }
  int reads(const fs::path& path) { return desktop.files().readCount(path); }

  SimDesktop desktop;
  SimClient& client = desktop.addClient();
  AppMonitor monitor{client.services()};
  std::vector<std::string> texts;
};

TEST_F(AppMonitorTest, KeysOfAppsAndWebApps) {
  SimDesktop::Launch anonymous;
  anonymous.bundleIdentifier.reset();
  struct Case {
    const char* what;
    std::shared_ptr<const RunningApplication> app;
    std::optional<std::string> key;
  };
  const Case cases[] = {
      {"app rule", launch("com.example.Editor"), "app:com.example.Editor"},
      {"unlisted app", launch("com.example.Other"), none},
      {"catalog browser listed by an app rule", launch("com.google.Chrome"), none},
      {"this program, listed by an app rule", client.process(), none},
      {"no bundle identifier", desktop.launch(anonymous), none},
      {"web app of a listed site's subdomain", launch(notesShim), "example.org"},
      {"web app of an unlisted site", launch(musicApp), none},
  };
  for (const auto& c : cases) EXPECT_EQ(monitor.key(*c.app), c.key) << c.what;
  EXPECT_EQ(monitor.webApps().known().at(musicApp), "music.unlisted.example");
  EXPECT_EQ(monitor.webApps().known().size(), 2U);
}

TEST_F(AppMonitorTest, RunningListsLiveCoveredAppsOnly) {
  const auto editor = launch("com.example.Editor");
  const auto notes = launch(notesShim);
  launch("com.example.Other");
  launch("com.google.Chrome");
  EXPECT_EQ(monitor.running(),
            (std::map<std::int32_t, AppMonitor::Listed>{
                {editor->processIdentifier(), {"com.example.Editor", "app:com.example.Editor"}},
                {notes->processIdentifier(), {notesShim, "example.org"}}}));
  desktop.quit(editor->processIdentifier(), 5.0);
  EXPECT_TRUE(editor->isTerminated() && editor->isListed());
  EXPECT_EQ(monitor.running().size(), 1U);

  monitor.setRules(RuleSet::fresh());
  EXPECT_TRUE(monitor.running().empty());
  const std::vector<StackedWindow> stack = {
      {.number = 7, .ownerPID = notes->processIdentifier(), .bounds = Rect(0, 0, 500, 500)}};
  EXPECT_TRUE(monitor.windows(stack).empty());
}

TEST_F(AppMonitorTest, ChangeTextsForListedAppsOnly) {
  monitor.start();
  EXPECT_EQ(changes(), std::vector<std::string>{});
  const auto editor = launch("com.example.Editor", false);
  EXPECT_EQ(changes(),
            (std::vector<std::string>{"a listed app opened", "a listed app became active"}));
  const auto other = launch("com.example.Other", false);
  EXPECT_EQ(changes(), std::vector<std::string>{});
  EXPECT_EQ(monitor.lastUsed(), other);
  desktop.hide(editor->processIdentifier());
  desktop.unhide(editor->processIdentifier());
  desktop.activate(editor->processIdentifier());
  desktop.quit(editor->processIdentifier());
  EXPECT_EQ(changes(),
            (std::vector<std::string>{"a listed app was hidden", "a listed app was shown",
                                      "a listed app became active", "a listed app quit"}));
  // A notification without an application is passed over.
  desktop.workspaceNotifications().post(
      {std::string(NotificationName::didLaunchApplication), nullptr});
  EXPECT_EQ(changes(), std::vector<std::string>{});
  // The quit passed activation on; the app used last stays when it quits too.
  EXPECT_EQ(monitor.lastUsed(), other);
  desktop.quit(other->processIdentifier());
  EXPECT_EQ(changes(), std::vector<std::string>{});
  EXPECT_EQ(monitor.lastUsed(), other);
}

TEST_F(AppMonitorTest, StartReportsARunningListedAppAndNotesTheFrontmost) {
  const auto notes = launch(notesShim, false);
  desktop.settle();
  monitor.start();
  EXPECT_EQ(texts, std::vector<std::string>{"a listed app is open"});
  EXPECT_EQ(monitor.lastUsed(), notes);
  EXPECT_EQ(monitor.lastUsedNonBrowser(), notes);

  AppMonitor quiet(client.services());
  std::vector<std::string> heard;
  quiet.setOnChange([&](const std::string& text) { heard.push_back(text); });
  quiet.start();  // the empty rule set covers nothing
  EXPECT_TRUE(heard.empty());
}

TEST_F(AppMonitorTest, ALastUsedAppIsAnOrdinaryAppWorthSuggesting) {
  monitor.start();
  const auto editor = launch("com.example.Editor", false);
  desktop.settle();
  const auto check = [&](const char* what, const RunningApp& lastUsed,
                         const RunningApp& lastUsedNonBrowser) {
    desktop.settle();
    EXPECT_EQ(monitor.lastUsed(), lastUsed) << what;
    EXPECT_EQ(monitor.lastUsedNonBrowser(), lastUsedNonBrowser) << what;
  };
  check("an app rule's app", editor, editor);
  launch("com.apple.finder", false);
  check("Finder is never suggested", editor, editor);
  const auto chrome = launch("com.google.Chrome", false);
  check("a catalog browser", chrome, editor);

  SimDesktop::Launch accessory;
  accessory.bundleIdentifier = "com.example.Other";
  accessory.policy = ActivationPolicy::accessory;
  const auto helper = desktop.launch(accessory);
  desktop.activate(helper->processIdentifier());
  check("an accessory app", chrome, editor);
  SimDesktop::Launch anonymous;
  anonymous.bundleIdentifier.reset();
  desktop.launch(anonymous);
  check("no bundle identifier", chrome, editor);
  // This program activated as an ordinary app.
  desktop.workspaceNotifications().post(
      {std::string(NotificationName::didActivateApplication), client.process()});
  check("this program", chrome, editor);
}

// The system's own apps that are never offered for the list: each activated after an app the
// user used leaves that app as the one used last; the same identifier in other letters does not.
TEST_F(AppMonitorTest, TheSystemsOwnAppsAreNeverRememberedAsUsed) {
  monitor.start();
  const auto editor = launch("com.example.Editor", false);
  struct Case {
    const char* bundleID;
    bool remembered;
  };
  const Case cases[] = {
      {"com.apple.systempreferences", false},
      {"com.apple.finder", false},
      {"com.apple.keychainaccess", false},
      {"com.apple.installer", false},
      {"com.apple.Finder", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bundleID);
    desktop.activate(editor->processIdentifier());
    desktop.settle();
    ASSERT_EQ(monitor.lastUsed(), editor);
    const auto app = launch(c.bundleID, false);
    desktop.settle();
    EXPECT_EQ(monitor.lastUsed(), c.remembered ? app : editor);
    EXPECT_EQ(monitor.lastUsedNonBrowser(), c.remembered ? app : editor);
    desktop.quit(app->processIdentifier());
  }
}

TEST_F(AppMonitorTest, AQuittingWebAppStillCountsAndIsReadAgainAfterwards) {
  monitor.start();
  const fs::path plistPath = "/Applications/Notes.app/Contents/Info.plist";
  const auto notes = launch(notesShim);
  EXPECT_EQ(changes(), std::vector<std::string>{"a listed app opened"});
  monitor.running();
  monitor.running();
  EXPECT_EQ(reads(plistPath), 1);

  // Now the shim opens an unlisted site; the running app keeps its cached host until it quits.
  installBundle(desktop, AppBundle::webApp(notesShim, "Notes", "/Applications/Notes.app",
                                           "https://elsewhere.example/", AppBundle::Via::crapp));
  desktop.quit(notes->processIdentifier());
  EXPECT_EQ(changes(), std::vector<std::string>{"a listed app quit"});
  EXPECT_FALSE(monitor.webApps().known().contains(notesShim));
  EXPECT_EQ(reads(plistPath), 1);

  desktop.advance(1);
  launch(notesShim);
  EXPECT_EQ(changes(), std::vector<std::string>{});
  EXPECT_EQ(reads(plistPath), 2);
  EXPECT_EQ(monitor.webApps().known().at(notesShim), "elsewhere.example");
}

TEST_F(AppMonitorTest, WindowsOfListedAppsPassTheSizeLayerAndAlphaFilter) {
  const auto editor = launch("com.example.Editor");
  const auto other = launch("com.example.Other");
  const std::int32_t pid = editor->processIdentifier();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    StackedWindow window;
    bool kept;
  };
  const Case cases[] = {
      {"50 by 50", {.number = 1, .ownerPID = pid, .bounds = Rect(10, 20, 50, 50)}, true},
      {"49.9 wide", {.number = 2, .ownerPID = pid, .bounds = Rect(10, 20, 49.9, 50)}, false},
      {"49.9 high", {.number = 3, .ownerPID = pid, .bounds = Rect(10, 20, 50, 49.9)}, false},
      {"negative width, standardized",
       {.number = 4, .ownerPID = pid, .bounds = Rect(100, 20, -60, 80)},
       true},
      {"width no number", {.number = 5, .ownerPID = pid, .bounds = Rect(0, 0, nan, 80)}, false},
      {"alpha 0", {.number = 6, .ownerPID = pid, .alpha = 0, .bounds = Rect(0, 0, 80, 80)}, false},
      {"faint", {.number = 7, .ownerPID = pid, .alpha = 0.01, .bounds = Rect(0, 0, 80, 80)}, true},
      {"floating layer",
       {.number = 8, .ownerPID = pid, .layer = 3, .bounds = Rect(0, 0, 80, 80)},
       false},
      {"unlisted owner",
       {.number = 9, .ownerPID = other->processIdentifier(), .bounds = Rect(0, 0, 80, 80)},
       false},
  };
  desktop.windowServer().addScreen(Rect(0, 0, 1000, 800));
  for (const auto& c : cases) {
    const auto found = monitor.windows(std::span(&c.window, 1));
    EXPECT_EQ(found.size(), c.kept ? 1U : 0U) << c.what;
  }

  // Kept windows come out in the stack's order, flipped, keyed by the app and the number.
  const std::vector<StackedWindow> stack = {cases[8].window, cases[6].window, cases[1].window,
                                            cases[0].window};
  const auto found = monitor.windows(stack);
  ASSERT_EQ(found.size(), 2U);
  EXPECT_EQ(found[0].key, (WindowKey{"com.example.Editor", 7}));
  EXPECT_EQ(found[1].key, (WindowKey{"com.example.Editor", 1}));
  EXPECT_EQ(found[1].screenWindow,
            (ForeignWindow{.number = 1, .frame = Rect(10, 730, 50, 50), .isOnScreen = true}));
  EXPECT_EQ(found[0].host, "app:com.example.Editor");
}

TEST_F(AppMonitorTest, TheMonitorStopsListeningWhenItGoes) {
  auto gone = std::make_unique<AppMonitor>(client.services());
  gone->setRules(monitor.rules());
  int heard = 0;
  gone->setOnChange([&](const std::string&) { ++heard; });
  gone->start();
  launch("com.example.Editor");
  gone.reset();
  desktop.settle();
  EXPECT_EQ(heard, 0);
}

}  // namespace
}  // namespace palewick
