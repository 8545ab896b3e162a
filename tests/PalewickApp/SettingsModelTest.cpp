#include "PalewickApp/SettingsModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "PalewickApp/GrayController.h"
#include "PalewickApp/GrayControllerInspection.h"
#include "Platform/Sim/MemoryFileSystem.h"
#include "Platform/Sim/SimAppBundles.h"
#include "Platform/Sim/SimApplication.h"
#include "Platform/Sim/SimBrowsers.h"
#include "Platform/Sim/SimDesktop.h"
#include "Platform/Sim/SimUI.h"
#include "Support/CopyDesktop.h"
#include "Support/FailingFileSystem.h"
#include "Support/RecordingLog.h"
#include "Support/Sandbox.h"

namespace palewick {
namespace {

using Page = SettingsModel::Page;

constexpr const char* chrome = "com.google.Chrome";
const std::filesystem::path data = "/data";
const std::filesystem::path rulesFile = data / "rules.json";
const Uuid youtubeID = *Uuid::parse("A1B2C3D4-0000-4000-8000-000000000001");
const Uuid gameID = *Uuid::parse("A1B2C3D4-0000-4000-8000-000000000002");
const std::string listedRules = "../Scenarios/Fixtures/controller/gray-right-away.json";

// One copy with its gray controller and settings model over a rules file on `files` (which can
// be made to fail), by default listing youtube.com (gray at once) and the app Game, while Chrome
// shows "www.youtube.com" in one window. The copy's code runs as tasks of its main thread.
class SettingsModelTest : public ::testing::Test {
 protected:
  SettingsModelTest() {
    testing::startInBerlin(desktop);
    desktop.install(chrome, "Google Chrome");
    const auto browser = testing::launchBrowser(desktop, chrome);
    chromePID = browser->processIdentifier();
    window = testing::openTab(desktop, *browser, "https://www.youtube.com/");
    files.createFolder(data);
    desktop.files().createFolder(data);
    client = &desktop.addClient();
  }
  ~SettingsModelTest() override {
    model.reset();
    controller.reset();
  }

  // The controller over the rules file holding `rules` (none: no file), started and read once,
  // then the model.
  SettingsModel& make(std::optional<std::string> rules = testing::readFixture(listedRules)) {
    if (rules) files.writeFileAtomically(rulesFile, *rules);
    onMainThread([this] {
      PlatformServices& services = client->services();
      controller = std::make_unique<GrayController>(services, RuleStore(data, files, services.log));
      controller->start();
    });
    desktop.advance(1);
    onMainThread([this] {
      model = std::make_unique<SettingsModel>(*controller, client->services(), application());
    });
    return *model;
  }
  void onMainThread(std::function<void()> work) {
    client->services().runLoop.afterDelay(0, std::move(work));
    desktop.settle();
  }
  SimApplication& application() { return SimUI::of(desktop).application(*client); }
  UserDefaults& defaults() { return client->services().defaults; }
  std::optional<std::string> storedPage() {
    return defaults().stringForKey(SettingsModel::pageKey);
  }
  std::size_t count(std::string_view line) {
    const auto lines = desktop.transcript().diagnostics(client->id());
    return static_cast<std::size_t>(
        std::ranges::count_if(lines, [&](std::string_view seen) { return seen.ends_with(line); }));
  }
  const SiteRule* rule(std::string_view host) {
    for (const auto& site : model->rules->sites) {
      if (site.host == host) return &site;
    }
    return nullptr;
  }
  void showTab(const char* address) {
    desktop.windowServer().setTab(window, address);
    onMainThread([this] { controller->read(); });
  }

  SimDesktop desktop;
  FailingFileSystem files;
  SimClient* client = nullptr;
  std::int32_t chromePID = 0;
  SimWindowServer::WindowNumber window = 0;
  std::unique_ptr<GrayController> controller;
  std::unique_ptr<SettingsModel> model;
};

TEST_F(SettingsModelTest, EachPageHasItsTitle) {
  SettingsModel& m = make();
  struct Case {
    std::optional<Page> page;
    const char* title;
  };
  const Case cases[] = {
      {std::nullopt, "Palewick Settings"},
      {Page::site(youtubeID), "youtube.com"},  // a web rule: its host
      {Page::site(gameID), "Game"},            // an app rule: its name
      {Page::site(Uuid::random()), "Palewick Settings"},
      {Page::stats(), "Last 7 Days"},
      {Page::newSites(), "Defaults for New Sites"},
      {Page::daysOff(), "Days Off"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    m.page = c.page;
    EXPECT_EQ(m.title(), c.title);
  }
}

// The page stored under "SettingsPage" comes back when it still names a page; anything else
// falls back to the first listed rule, or to no page, and the page restored is stored back.
TEST_F(SettingsModelTest, TheStoredPageIsRestoredOrFallsBack) {
  const std::string youtube = youtubeID.text();
  const std::string game = gameID.text();
  struct Case {
    std::optional<plist::Value> stored;
    bool listed;  // the rules list youtube.com and Game; else the list is empty
    std::optional<Page> page;
  };
  const Case cases[] = {
      {std::nullopt, true, Page::site(youtubeID)},
      {plist::Value{std::string("stats")}, true, Page::stats()},
      {plist::Value{std::string("newSites")}, true, Page::newSites()},
      {plist::Value{std::string("daysOff")}, true, Page::daysOff()},
      {plist::Value{game}, true, Page::site(gameID)},
      {plist::Value{gameID.text()}, true, Page::site(gameID)},
      {plist::Value{std::string("a1b2c3d4-0000-4000-8000-000000000002")}, true,
       Page::site(youtubeID)},
      {plist::Value{Uuid::random().text()}, true, Page::site(youtubeID)},
      {plist::Value{std::string("Stats")}, true, Page::site(youtubeID)},
      {plist::Value{std::int64_t{7}}, true, Page::site(youtubeID)},
      {std::nullopt, false, std::nullopt},
      {plist::Value{std::string("stats")}, false, Page::stats()},
      {plist::Value{std::string("daysOff")}, false, Page::daysOff()},
      {plist::Value{youtube}, false, std::nullopt},
      {plist::Value{std::int64_t{7}}, false, std::nullopt},
  };
  RuleSet listed;
  {
    MemoryFileSystem scratch;
    RecordingLog quiet;
    scratch.createFolder("/r");
    scratch.writeFileAtomically("/r/rules.json", testing::readFixture(listedRules));
    listed = RuleStore("/r", scratch, quiet).load();
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.listed ? "listed" : "empty") + " " +
                 (c.stored && c.stored->string() ? *c.stored->string() : "-"));
    if (c.stored) {
      defaults().set(SettingsModel::pageKey, *c.stored);
    } else {
      defaults().remove(SettingsModel::pageKey);
    }
    const RuleSet rules = c.listed ? listed : RuleSet::fresh();
    EXPECT_EQ(SettingsModel::restoredPage(rules, defaults()), c.page);
  }

  // At start-up the restored page replaces what was stored, or the key goes.
  for (const bool withRules : {true, false}) {
    SCOPED_TRACE(withRules);
    model.reset();
    controller.reset();
    if (!withRules) files.removeFile(rulesFile);
    defaults().set(SettingsModel::pageKey, plist::Value{Uuid::random().text()});
    SettingsModel& m = withRules ? make() : make(std::nullopt);  // no file: fresh rules, no sites
    if (withRules) {
      EXPECT_EQ(*m.page, Page::site(youtubeID));
      EXPECT_EQ(storedPage(), youtube);
    } else {
      EXPECT_EQ(*m.page, std::nullopt);
      EXPECT_FALSE(defaults().object(SettingsModel::pageKey));
      EXPECT_EQ(m.title(), "Palewick Settings");
    }
  }
}

// Every assignment of the page, of the same page too, sets the custom-days flag back and stores
// the page; no page removes the key.
TEST_F(SettingsModelTest, EveryPageAssignmentRunsThePageStep) {
  SettingsModel& m = make();
  const struct {
    std::optional<Page> page;
    std::optional<std::string> stored;
  } steps[] = {
      {Page::daysOff(), "daysOff"},        {Page::daysOff(), "daysOff"},
      {Page::site(gameID), gameID.text()}, {Page::site(gameID), gameID.text()},
      {Page::newSites(), "newSites"},      {Page::stats(), "stats"},
      {std::nullopt, std::nullopt},        {std::nullopt, std::nullopt},
  };
  for (const auto& step : steps) {
    m.showsCustomDays = true;
    defaults().set(SettingsModel::pageKey, plist::Value{std::string("junk")});
    const auto changes = m.changeCount();
    m.page.binding().set(step.page);  // as the sidebar's selection does
    EXPECT_FALSE(*m.showsCustomDays);
    EXPECT_EQ(storedPage(), step.stored);
    EXPECT_EQ(m.changeCount(), changes + 2);  // the page, then the flag
  }
}

// A sink called with the announcement still reads the old value; one delivered on the main run
// loop reads the new one.
TEST_F(SettingsModelTest, AnnouncementsComeBeforeTheValueIsStored) {
  SettingsModel& m = make();
  m.page = Page::stats();
  std::vector<std::string> heard, delivered;
  const auto will = m.onWillChange([&] { heard.push_back(m.title()); });
  const auto did = m.onChange(
      [this](std::function<void()> work) {
        client->services().runLoop.afterDelay(0, std::move(work));
      },
      [&] { delivered.push_back(m.title()); });
  onMainThread([&] { m.page = Page::daysOff(); });
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.front(), "Last 7 Days");
  ASSERT_FALSE(delivered.empty());
  EXPECT_EQ(delivered.front(), "Days Off");
}

// A site page whose rule is removed elsewhere moves to the first listed rule, then to no page;
// other pages stay.
TEST_F(SettingsModelTest, AReloadMovesAVanishedSitePage) {
  SettingsModel& m = make();
  controller->onRulesChange = [&] { m.reload(); };
  m.page = Page::site(gameID);
  onMainThread([&] { controller->removeSite(controller->rules().sites[0]); });  // youtube.com
  EXPECT_EQ(*m.page, Page::site(gameID));                                       // still listed
  EXPECT_EQ(m.rules->sites.size(), 1U);
  m.showsCustomDays = true;
  onMainThread([&] { controller->removeSite(controller->rules().sites[0]); });  // Game
  EXPECT_EQ(*m.page, std::nullopt);
  EXPECT_FALSE(*m.showsCustomDays);
  EXPECT_FALSE(defaults().object(SettingsModel::pageKey));

  onMainThread([&] { ASSERT_TRUE(controller->addSite("example.com")); });
  EXPECT_EQ(*m.page, std::nullopt) << "a reload assigns no page otherwise";
  m.page = Page::daysOff();
  onMainThread([&] { controller->removeSite(controller->rules().sites[0]); });
  EXPECT_EQ(*m.page, Page::daysOff());

  onMainThread([&] {
    const auto a = controller->addSite("a.example");
    const auto b = controller->addSite("b.example");
    m.page = Page::site(a->id);
    controller->removeSite(*a);
    EXPECT_EQ(*m.page, Page::site(b->id));
  });
}

// The save path writes the file, hands the rules to the controller and its app monitor, logs,
// announces the change, then reads; the model ends with the rules given.
TEST_F(SettingsModelTest, SavingWritesThenHandsOverThenAnnouncesThenReads) {
  SettingsModel& m = make();
  RuleSet copy = *m.rules;
  copy.addSite("example.com");
  std::vector<std::string> steps;
  const auto readings = GrayControllerInspection(*controller).readingsStarted();
  controller->onRulesChange = [&] {
    steps.emplace_back("rules change");
    EXPECT_NE(files.readFile(rulesFile).find("\"example.com\""), std::string::npos);
    EXPECT_EQ(controller->rules(), copy);
    EXPECT_EQ(controller->apps().rules(), copy);
    EXPECT_EQ(count("rules changed in settings"), 1U);
    EXPECT_EQ(GrayControllerInspection(*controller).readingsStarted(), readings);
    m.reload();
  };
  controller->onRead = [&] { steps.emplace_back("read"); };
  bool saved = false;
  onMainThread([&] { saved = m.save(copy); });
  EXPECT_TRUE(saved);
  EXPECT_EQ(steps, (std::vector<std::string>{"rules change", "read"}));
  EXPECT_EQ(GrayControllerInspection(*controller).readingsStarted(), readings + 1);
  EXPECT_EQ(*m.rules, copy);

  // A failed write or rules that fail validation change nothing and say nothing, and leave
  // nothing for later readings to write.
  steps.clear();
  RuleSet duplicate = *m.rules;
  duplicate.sites.push_back(duplicate.sites.front());
  RuleSet another = *m.rules;
  another.addSite("another.example");
  const std::string bytes = files.readFile(rulesFile);
  onMainThread([&] { EXPECT_FALSE(m.save(duplicate)); });
  files.fail(FailingFileSystem::Operation::write);
  onMainThread([&] { EXPECT_FALSE(m.save(another)); });
  files.heal();
  desktop.advance(10);
  EXPECT_EQ(files.readFile(rulesFile), bytes);
  steps.erase(std::remove(steps.begin(), steps.end(), "read"), steps.end());
  EXPECT_TRUE(steps.empty());
  EXPECT_EQ(controller->rules(), copy);
  EXPECT_EQ(*m.rules, copy);
  EXPECT_EQ(count("rules changed in settings"), 1U);
}

// Each add action words its failure in the message line, which stays until the next add
// replaces it or a successful add of a site or app clears it.
TEST_F(SettingsModelTest, AddActionsWordTheirRefusals) {
  SettingsModel& m = make();
  controller->onRulesChange = [&] { m.reload(); };
  const std::string invalid = "Type a web address such as youtube.com.";
  struct Case {
    const char* name;
    std::optional<std::string> typed;  // a typed site; else the app below
    std::string bundleID = "";
    std::string appName = "";
    std::optional<std::string> message;
    bool failWrite = false;
  };
  const Case cases[] = {
      {"listed host", "youtube.com", "", "", "That site is already on your list."},
      {"listed host typed otherwise", "https://YouTube.com/watch", "", "",
       "That site is already on your list."},
      {"empty", "", "", "", invalid},
      {"blank", " \t ", "", "", invalid},
      {"no host", "not a host", "", "", invalid},
      {"not saved", "example.com", "", "", "Could not save.", true},
      {"own app", std::nullopt, "com.palewick.Palewick", "Palewick",
       "Palewick can't be on its own list."},
      {"browser", std::nullopt, "com.apple.Safari", "Safari",
       "Browsers are covered site by site. Add the sites instead."},
      {"listed app", std::nullopt, "com.example.Game", "Another Game",
       "That app is already on your list."},
      {"no name", std::nullopt, "com.example.Editor", " ", "That app can't be added."},
      {"no identifier", std::nullopt, "", "Nameless", "That app can't be added."},
      {"app not saved", std::nullopt, "com.example.Editor", "Editor", "Could not save.", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m.addMessage = "earlier message";
    m.page = Page::stats();
    m.newHost = c.typed.value_or("kept.example");
    if (c.failWrite) files.fail(FailingFileSystem::Operation::write);
    onMainThread([&] {
      if (c.typed) {
        m.addTypedSite();
      } else {
        m.addApp(c.bundleID, c.appName);
      }
    });
    files.heal();
    EXPECT_EQ(*m.addMessage, c.message);
    EXPECT_EQ(*m.page, Page::stats());
    EXPECT_EQ(*m.newHost, c.typed.value_or("kept.example")) << "the typed text stays";
    EXPECT_EQ(m.rules->sites.size(), 2U);
  }

  // A subdomain of a listed site is a new rule; the add opens its page and clears the field
  // and the message.
  onMainThread([&] {
    m.newHost = "m.youtube.com";
    m.addTypedSite();
  });
  ASSERT_NE(rule("m.youtube.com"), nullptr);
  EXPECT_EQ(*m.page, Page::site(rule("m.youtube.com")->id));
  EXPECT_EQ(*m.newHost, "");
  EXPECT_EQ(*m.addMessage, std::nullopt);

  m.addMessage = "earlier message";
  m.newHost = "kept.example";
  onMainThread([&] { m.addApp("com.example.Editor", "Editor"); });
  const SiteRule* editor = rule("app:com.example.Editor");
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->name, "Editor");
  EXPECT_EQ(*m.page, Page::site(editor->id));
  EXPECT_EQ(*m.addMessage, std::nullopt);
  EXPECT_EQ(*m.newHost, "kept.example");
  EXPECT_EQ(controller->rules(), *m.rules);
}

TEST_F(SettingsModelTest, ChoosingAnAppOpensItsBundleAndTakesItsDisplayName) {
  SettingsModel& m = make();
  AppBundle pro = AppBundle::plain("com.example.NotesPro", "Notes", "/Applications/Notes Pro.app");
  AppBundle bare = AppBundle::plain("com.example.Bare", "Bare", "/Applications/Bare.app");
  bare.format = AppBundle::InfoFormat::none;
  AppBundle safari = AppBundle::plain("com.apple.Safari", "Safari", "/Applications/Safari.app");
  for (const auto& bundle : {pro, bare, safari}) writeBundle(desktop.files(), bundle);

  // Cancelled: nothing, the message stays.
  m.addMessage = "earlier message";
  application().answerOpenPanel(std::nullopt);
  onMainThread([&] { m.chooseApp(); });
  EXPECT_EQ(*m.addMessage, "earlier message");

  application().answerOpenPanel("/Applications/Bare.app");
  onMainThread([&] { m.chooseApp(); });
  EXPECT_EQ(*m.addMessage, "That app can't be added.");
  application().answerOpenPanel("/Applications/Safari.app");
  onMainThread([&] { m.chooseApp(); });
  EXPECT_EQ(*m.addMessage, "Browsers are covered site by site. Add the sites instead.");
  EXPECT_EQ(m.rules->sites.size(), 2U);

  application().answerOpenPanel("/Applications/Notes Pro.app");
  onMainThread([&] { m.chooseApp(); });
  const SiteRule* notes = rule("app:com.example.NotesPro");
  ASSERT_NE(notes, nullptr);
  EXPECT_EQ(notes->name, "Notes Pro");  // the name shown for the file, not the bundle's own
  EXPECT_EQ(*m.page, Page::site(notes->id));
  EXPECT_EQ(*m.addMessage, std::nullopt);
  EXPECT_EQ(application().pendingAnswers(), 0U);
}

// The front browser window's host is offered while no rule covers it; "www." is dropped after
// the lookup.
TEST_F(SettingsModelTest, TheFrontSiteIsOfferedUntilARuleCoversIt) {
  SettingsModel& m = make();
  controller->onRulesChange = [&] { m.reload(); };
  struct Case {
    const char* tab;
    std::optional<std::string> offered;
  };
  const Case cases[] = {
      {"https://www.youtube.com/", std::nullopt},
      {"https://m.youtube.com/", std::nullopt},  // a listed parent domain covers it
      {"https://www.example.com/a", "example.com"},
      {"https://wwwx.example/", "wwwx.example"},  // only "www." with its full stop is dropped
      {"https://news.example.org/", "news.example.org"},
      {"about:blank", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tab);
    showTab(c.tab);
    EXPECT_EQ(m.frontSiteToAdd(), c.offered);
  }

  showTab("https://www.example.com/");
  m.addMessage = "earlier message";
  onMainThread([&] { m.addFrontSite(); });
  const SiteRule* added = rule("example.com");
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(*m.page, Page::site(added->id));
  EXPECT_EQ(*m.addMessage, std::nullopt);
  EXPECT_EQ(m.frontSiteToAdd(), std::nullopt);
  // With "www.example.com" itself listed and "example.com" not, nothing is offered either.
  onMainThread([&] {
    controller->removeSite(*controller->rules().site("example.com"));
    ASSERT_TRUE(controller->addSite("www.example.com"));
  });
  EXPECT_EQ(m.frontSiteToAdd(), std::nullopt);

  // A browser that refuses control offers nothing.
  showTab("https://news.example.org/");
  ASSERT_TRUE(m.frontSiteToAdd());
  desktop.find<SimBrowsers>()->setPermission(chrome, SimBrowsers::Permission::denied);
  onMainThread([&] { controller->read(); });
  EXPECT_EQ(m.frontSiteToAdd(), std::nullopt);
  const auto sites = m.rules->sites.size();
  onMainThread([&] { m.addFrontSite(); });
  EXPECT_EQ(m.rules->sites.size(), sites);
}

TEST_F(SettingsModelTest, TheLastUsedAppIsOfferedUntilListed) {
  SettingsModel& m = make();
  const auto use = [&](const char* id, std::optional<std::string> name) {
    SimDesktop::Launch launch;
    launch.bundleIdentifier = id;
    launch.name = name;
    launch.withoutName = !name;
    const auto pid = desktop.launch(launch)->processIdentifier();
    desktop.activate(pid);
    desktop.settle();
  };
  EXPECT_EQ(m.appToAdd(), std::nullopt);
  use("com.example.Editor", "Editor");
  EXPECT_EQ(m.appToAdd(), (SettingsModel::AppToAdd{"com.example.Editor", "Editor"}));
  use("com.example.Nameless", std::nullopt);
  EXPECT_EQ(m.appToAdd(),
            (SettingsModel::AppToAdd{"com.example.Nameless", "com.example.Nameless"}));
  use("com.example.Game", "Game");  // listed
  EXPECT_EQ(m.appToAdd(), std::nullopt);
  desktop.activate(chromePID);  // a browser leaves the last app as it was
  desktop.settle();
  EXPECT_EQ(m.appToAdd(), std::nullopt);
}

// While everything is shown in color, a site whose own status is gray or color says so; a
// pinned site keeps its own text, and the own text returns once the period has passed.
TEST_F(SettingsModelTest, StatusTextsSayWhenEverythingShowsInColor) {
  SettingsModel& m = make();
  const auto own = [&](const SiteRule& rule) {
    return controller->tracker()
        .status(rule, controller->rules(), client->services().clock.now(),
                client->services().calendar.current())
        .text();
  };
  const SiteRule youtube = controller->rules().sites[0];
  EXPECT_EQ(m.statusText(youtube), own(youtube));
  onMainThread([&] { controller->showInColor(15); });
  EXPECT_EQ(m.statusText(youtube), "Showing in color for now");
  onMainThread([&] { controller->setPin(SitePin::grayThisSite, youtube); });
  const SiteRule pinned = controller->rules().sites[0];
  EXPECT_NE(m.statusText(pinned), "Showing in color for now");
  EXPECT_EQ(m.statusText(pinned), own(pinned));
  onMainThread([&] { controller->setPin(SitePin::followSettings, youtube); });
  desktop.advance(16 * 60);
  EXPECT_EQ(m.statusText(controller->rules().sites[0]), own(controller->rules().sites[0]));
  EXPECT_NE(m.statusText(controller->rules().sites[0]), "Showing in color for now");
}

TEST_F(SettingsModelTest, ADayOffTakesTheFormAndEmptiesOnlyItsName) {
  SettingsModel& m = make();
  const Calendar calendar = client->services().calendar.current();
  const Date christmas = *calendar.date(2025, 12, 25) + 3600 * 10;
  m.dayOffDate = christmas;
  m.dayOffName = "  Christmas \n";
  onMainThread([&] { m.addTypedDayOff(); });
  ASSERT_EQ(m.rules->daysOff.size(), 1U);
  EXPECT_EQ(m.rules->daysOff[0].name, "Christmas");
  EXPECT_EQ(m.rules->daysOff[0].month, 12);
  EXPECT_EQ(m.rules->daysOff[0].day, 25);
  EXPECT_EQ(m.rules->daysOff[0].year, std::nullopt);  // every year
  EXPECT_EQ(*m.dayOffName, "");
  EXPECT_EQ(*m.dayOffDate, christmas);
  EXPECT_TRUE(*m.dayOffEveryYear);

  m.dayOffEveryYear = false;
  m.dayOffName = " ";
  onMainThread([&] { m.addTypedDayOff(); });
  ASSERT_EQ(m.rules->daysOff.size(), 2U);
  EXPECT_EQ(m.rules->daysOff[1].name, "");
  EXPECT_EQ(m.rules->daysOff[1].year, 2025);
  EXPECT_NE(m.rules->daysOff[1].id, m.rules->daysOff[0].id);
  EXPECT_FALSE(*m.dayOffEveryYear);

  // Not saved: nothing changes, the form keeps its values, no message.
  files.fail(FailingFileSystem::Operation::write);
  m.dayOffName = "Boxing Day";
  onMainThread([&] { m.addTypedDayOff(); });
  EXPECT_EQ(m.rules->daysOff.size(), 2U);
  EXPECT_EQ(*m.dayOffName, "Boxing Day");
  EXPECT_EQ(*m.addMessage, std::nullopt);
}

// While the rules file has a problem no edit of the window writes it: it stays byte for byte as
// it was, and nothing is logged as changed in settings.
TEST_F(SettingsModelTest, ARulesFileWithAProblemStaysAsItIs) {
  for (const char* fixture : {"Rules/not-json.json", "Rules/v4-newer.json"}) {
    SCOPED_TRACE(fixture);
    model.reset();
    controller.reset();
    const std::string bytes = testing::readFixture(fixture);
    SettingsModel& m = make(bytes);
    ASSERT_TRUE(m.problem());
    controller->onRulesChange = [&] { m.reload(); };
    showTab("https://www.example.com/");
    const std::function<void()> edits[] = {
        [&] {
          RuleSet copy = *m.rules;
          copy.addSite("saved.example");
          EXPECT_FALSE(m.save(copy));
        },
        [&] {
          RuleSet copy = *m.rules;
          copy.newSiteDefaults.days = WeekdaySet();
          EXPECT_FALSE(m.save(copy));
        },
        [&] {
          m.newHost = "typed.example";
          m.addTypedSite();
          EXPECT_EQ(*m.addMessage, "Could not save.");
        },
        [&] {
          m.addApp("com.example.Editor", "Editor");
          EXPECT_EQ(*m.addMessage, "Could not save.");
        },
        [&] { m.addTypedDayOff(); },
        [&] { m.addFrontSite(); },  // the controller's own path: in memory only
        [&] { m.clearHistory(); },
    };
    for (const auto& edit : edits) {
      onMainThread(edit);
      EXPECT_EQ(files.readFile(rulesFile), bytes);
    }
    EXPECT_EQ(count("rules changed in settings"), 0U);
    EXPECT_EQ(*m.newHost, "typed.example");
    EXPECT_EQ(m.rules->daysOff.size(), 0U);
    ASSERT_NE(rule("example.com"), nullptr);
  }
}

TEST_F(SettingsModelTest, ClearingTheHistoryShowsTheEmptiedSummaryAtOnce) {
  SettingsModel& m = make();
  desktop.advance(120);  // youtube.com on screen: counted
  ASSERT_FALSE(controller->usage().history().days.empty());
  const auto changes = m.changeCount();
  onMainThread([&] { m.clearHistory(); });
  EXPECT_TRUE(controller->usage().history().days.empty());
  EXPECT_EQ(*m.usageSummary, controller->usageSummary());
  EXPECT_GT(m.changeCount(), changes);
}

}  // namespace
}  // namespace palewick
