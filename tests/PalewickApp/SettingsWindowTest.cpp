#include "PalewickApp/SettingsWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "PalewickApp/AddBox.h"
#include "PalewickCore/GrayTrigger.h"
#include "PalewickCore/UsageHistory.h"
#include "PalewickCore/UsageStore.h"
#include "Platform/Sim/SimCompositor.h"
#include "Platform/Sim/SimOwnWindows.h"
#include "Platform/UI/Layout.h"
#include "SettingsCopy.h"

namespace palewick {
namespace {

using testing::SettingsCopy;
using Page = SettingsModel::Page;
using Permission = SettingsCopy::Permission;

constexpr const char* chrome = SettingsCopy::chrome;
const Uuid gameID = *Uuid::parse("A1B2C3D4-0000-4000-8000-000000000002");
const Size shownSize{ui::Layout::snapWidth(820), ui::Layout::snapHeight(640)};

bool isFront(SettingsCopy& copy) {
  const auto number = copy.window().number();
  const auto order = copy.desktop.windowServer().windowsOf(copy.client->pid());
  const auto& all = copy.desktop.windowServer().windows();
  const auto front = std::ranges::find_if(all, [](const SimWindowServer::Window& w) {
    return w.layer == SimWindowServer::normalLayer && w.orderedIn;
  });
  return number && copy.window().isVisible() && copy.window().isKeyWindow() &&
         copy.application->isActive() && !order.empty() && order.front() == *number &&
         front != all.end() && front->number == *number;
}

// The first show makes the window: titled, closable and resizable only, its zoom button
// disabled, its content 820 by 640 points, centred below the menu bar, titled after the page
// restored from the previous launch.
TEST(SettingsWindowTest, TheFirstShowOpensCentredAtItsSizeOnTheRestoredPage) {
  const struct {
    const char* name;
    bool listed;
    std::optional<std::string> stored;
    const char* title;
  } cases[] = {
      {"no rules, nothing stored", false, std::nullopt, "Palewick Settings"},
      {"the first rule", true, std::nullopt, "youtube.com"},
      {"a stored rule", true, gameID.text(), "Game"},
      {"a stored page", true, "daysOff", "Days Off"},
      {"statistics without rules", false, "stats", "Last 7 Days"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SettingsCopy copy;
    if (c.listed) copy.rules(SettingsCopy::grayRightAway);
    if (c.stored) {
      copy.desktop.shell().defaults().put("com.palewick.Palewick", SettingsModel::pageKey,
                                          plist::Value{*c.stored});
    }
    copy.app("com.example.Editor", "Editor");  // another application is active
    copy.start();
    EXPECT_FALSE(copy.settings->window()) << "no window before the first show";
    copy.show();
    ASSERT_TRUE(copy.settings->window());
    EXPECT_EQ(copy.title(), c.title);
    ui::Window& w = *copy.settings->window();
    EXPECT_EQ(w.styleMask(), 11U);
    EXPECT_TRUE(w.hasZoomButton());
    EXPECT_FALSE(w.isZoomButtonEnabled());
    EXPECT_FALSE(w.isReleasedWhenClosed());
    EXPECT_EQ(w.contentSize(), shownSize);
    const Rect screen = copy.desktop.windowServer().screenFrames().front();
    const Rect frame = w.frame();
    EXPECT_NEAR(frame.minX() - screen.minX(), screen.maxX() - frame.maxX(), ui::pointsPerColumn);
    EXPECT_NEAR(frame.minY() - SimWindow::menuBarHeight, screen.maxY() - frame.maxY(),
                ui::pointsPerRow);
    EXPECT_TRUE(isFront(copy));

    EXPECT_FALSE(copy.driver->zoom(copy.title()));
    EXPECT_TRUE(copy.driver->resize(copy.title(), {900, 700}));
    EXPECT_TRUE(copy.driver->close(copy.title()));
    EXPECT_FALSE(w.isVisible());
  }
}

// The controller's hooks keep the model current whether or not the window was ever shown: a
// rule change reloads it; every reading and every activation of the application hands it the
// usage summary and announces once more, also when nothing changed.
TEST(SettingsWindowTest, TheHooksKeepTheModelCurrentWithOrWithoutTheWindow) {
  SettingsCopy copy;
  copy.rules(SettingsCopy::grayRightAway);
  copy.browser(chrome, Permission::allowed, "https://www.youtube.com/");
  copy.start();
  SettingsModel& model = copy.model();
  const UsageSummary first = *model.usageSummary;
  copy.onMainThread([&] { copy.controller->removeSite(*copy.rule("youtube.com")); });
  EXPECT_EQ(model.rules->sites.size(), 1U);
  EXPECT_EQ(*model.page, Page::site(gameID)) << "the vanished page moved";

  copy.desktop.advance(120);  // readings of the backup timer count youtube.com's window
  copy.onMainThread([&] { copy.controller->addSite("youtube.com"); });
  copy.desktop.advance(120);
  ASSERT_NE(copy.controller->usageSummary(), first) << "time on youtube.com was counted";
  EXPECT_EQ(*model.usageSummary, copy.controller->usageSummary());
  for (int shown = 0; shown < 2; ++shown) {
    SCOPED_TRACE(shown);
    auto changes = model.changeCount();
    copy.onMainThread([&] { copy.controller->read(); });
    EXPECT_EQ(model.changeCount(), changes + 2);
    EXPECT_EQ(*model.usageSummary, copy.controller->usageSummary());

    copy.desktop.activate(copy.processes[chrome]->processIdentifier());
    changes = model.changeCount();
    copy.onMainThread([&] { copy.application->activate(); });
    EXPECT_EQ(model.changeCount(), changes + 2);
    copy.show();
  }

  // Once the settings window is gone the hooks do nothing, and the window the application
  // still holds shows nothing.
  const std::shared_ptr<ui::Window> kept = copy.settings->window();
  copy.settings.reset();
  copy.onMainThread([&] {
    copy.controller->read();
    copy.controller->removeSite(*copy.rule("youtube.com"));
  });
  copy.desktop.activate(copy.processes[chrome]->processIdentifier());
  copy.onMainThread([&] { copy.application->activate(); });
  EXPECT_EQ(copy.controller->rules().sites.size(), 1U);
  kept->contentView().redraw();
  EXPECT_EQ(kept->contentView().tree().kind, ui::View::Kind::empty);
}

// The title follows the model on the main run loop: after the page is chosen, not inside the
// step that chooses it, and without any show.
// With no browser and no listed app running a reading stops before it tells the window, so a
// rule removed from the status menu leaves the statistics through the rules hook alone.
TEST(SettingsWindowTest, ARuleRemovedWhileNothingRunsLeavesTheStatisticsAtOnce) {
  SettingsCopy copy;
  copy.rules(SettingsCopy::grayRightAway);
  UsageHistory history;
  history.began = copy.desktop.clocks().now() - 3 * 86400.0;
  history.days["2025-03-09"].sites["youtube.com"] = {.seconds = 5400, .visits = 2};
  history.days["2025-03-09"].sites["app:com.example.Game"] = {.seconds = 600, .visits = 1};
  UsageStore(SettingsCopy::data, copy.desktop.files()).save(history);
  copy.start();
  copy.onMainThread([&] { copy.settings->showStats(); });
  const auto shows = [&](const std::string& label) {
    return std::ranges::any_of(copy.elements(), [&](const SimUIDriver::Element& e) {
      return e.role == "text" && e.label == label;
    });
  };
  ASSERT_TRUE(shows("1h 30m"));
  ASSERT_TRUE(shows("youtube.com"));

  EXPECT_TRUE(copy.driver->chooseMenuItem({"Your sites and apps", "youtube.com", "Remove"}));
  EXPECT_EQ(*copy.model().usageSummary, copy.controller->usageSummary());
  EXPECT_FALSE(shows("youtube.com"));
  EXPECT_FALSE(shows("1h 30m"));
  EXPECT_TRUE(shows("10m"));
}

TEST(SettingsWindowTest, TheTitleFollowsThePageOnTheMainRunLoop) {
  SettingsCopy copy;
  copy.rules(SettingsCopy::grayRightAway);
  copy.start();
  copy.show();
  ASSERT_EQ(copy.title(), "youtube.com");
  copy.driver->selectRow(copy.title(), "Days off");
  EXPECT_EQ(copy.title(), "Days Off");
  copy.onMainThread([&] {
    copy.model().page = Page::newSites();
    EXPECT_EQ(copy.title(), "Days Off") << "not yet";
  });
  EXPECT_EQ(copy.title(), "Defaults for New Sites");

  // A rule removed elsewhere while its page shows: the reload moves the page and the title.
  copy.driver->selectRow(copy.title(), "youtube.com");
  copy.driver->chooseMenuItem({"Your sites and apps", "youtube.com", "Remove"});
  EXPECT_EQ(copy.title(), "Game");
  EXPECT_TRUE(copy.find("Game", "row")->checked);
}

// Each way into the window from the status menu: "Settings…" on the page selected before,
// an added site on its new page, "Edit rule…" on the rule's page, the usage line on the
// statistics. The window stays where it was and comes to the front.
TEST(SettingsWindowTest, TheStatusMenuOpensTheWindowOnTheRightPageWhereItWas) {
  SettingsCopy copy;
  copy.rules(SettingsCopy::grayRightAway);
  copy.browser(chrome, Permission::allowed, "https://www.example.org/");
  copy.start();
  ASSERT_TRUE(copy.driver->chooseMenuItem({"Settings\u2026"}));
  EXPECT_EQ(copy.title(), "youtube.com");
  ASSERT_TRUE(copy.driver->move(copy.title(), {40, 64}));
  const Rect frame = copy.window().frame();
  copy.driver->selectRow(copy.title(), "Days off");

  // Another application comes to the front, then the site is added from the status menu.
  copy.app("com.example.Editor", "Editor");
  EXPECT_FALSE(isFront(copy));
  ASSERT_TRUE(copy.driver->chooseMenuItem({"Add example.org to your list"}));
  ASSERT_NE(copy.rule("example.org"), nullptr);
  EXPECT_EQ(copy.title(), "example.org");
  EXPECT_TRUE(copy.find("example.org", "row")->checked) << "listed at once, and selected";
  EXPECT_EQ(copy.window().frame(), frame);
  EXPECT_TRUE(isFront(copy));

  ASSERT_TRUE(copy.driver->chooseMenuItem({"Your sites and apps", "Game", "Edit rule\u2026"}));
  EXPECT_EQ(*copy.model().page, Page::site(gameID));
  EXPECT_EQ(copy.title(), "Game");

  const auto usage = [&] {
    copy.driver->openStatusMenu();
    const auto entries = copy.driver->menuItems();
    copy.driver->closeMenu();
    return entries.at(1).title;
  }();
  ASSERT_TRUE(copy.driver->chooseMenuItem({usage}));
  EXPECT_EQ(*copy.model().page, Page::stats());
  EXPECT_EQ(copy.title(), "Last 7 Days");
  EXPECT_TRUE(copy.find("Last 7 days", "row")->checked);
  EXPECT_EQ(copy.window().frame(), frame);

  // Showing reloads first: a rule the model has not heard of yet is listed and opened.
  copy.controller->onRulesChange = nullptr;
  std::optional<SiteRule> quiet;
  copy.onMainThread([&] { quiet = copy.controller->addSite("quiet.example"); });
  ASSERT_TRUE(quiet);
  EXPECT_FALSE(copy.find("quiet.example", "row"));
  copy.show(quiet);
  EXPECT_EQ(copy.title(), "quiet.example");
  EXPECT_TRUE(copy.find("quiet.example", "row")->checked);

  // A rule that is not listed is opened all the same: no rule, the untitled window.
  SiteRule gone = *copy.rule("example.org");
  gone.id = Uuid::random();
  copy.show(gone);
  EXPECT_EQ(*copy.model().page, Page::site(gone.id));
  EXPECT_EQ(copy.title(), "Palewick Settings");
}

// Closing only hides the window: the next "Settings…" shows the same window at its size and
// place on the page chosen before, or on the page the reload chose when that rule went.
TEST(SettingsWindowTest, TheWindowReopensAtItsSizePlaceAndPage) {
  SettingsCopy copy;
  copy.rules(SettingsCopy::grayRightAway);
  copy.start();
  copy.show();
  ui::Window* const shown = copy.settings->window().get();
  ASSERT_TRUE(copy.driver->resize(copy.title(), {1000, 720}));
  ASSERT_TRUE(copy.driver->move(copy.title(), {24, 48}));
  copy.driver->selectRow(copy.title(), "Days off");
  const Rect frame = copy.window().frame();
  ASSERT_TRUE(copy.driver->close("Days Off"));
  EXPECT_FALSE(copy.window().isVisible());
  EXPECT_FALSE(copy.window().isReleased());

  ASSERT_TRUE(copy.driver->chooseMenuItem({"Settings\u2026"}));
  EXPECT_EQ(copy.settings->window().get(), shown);
  EXPECT_TRUE(isFront(copy));
  EXPECT_EQ(copy.window().frame(), frame) << "not centred again";
  EXPECT_EQ(copy.title(), "Days Off");
  EXPECT_TRUE(copy.find("Days off", "row")->checked);

  copy.driver->selectRow(copy.title(), "youtube.com");
  ASSERT_TRUE(copy.driver->close("youtube.com"));
  ASSERT_TRUE(copy.driver->chooseMenuItem({"Your sites and apps", "youtube.com", "Remove"}));
  ASSERT_TRUE(copy.driver->chooseMenuItem({"Settings\u2026"}));
  EXPECT_EQ(copy.settings->window().get(), shown);
  EXPECT_EQ(copy.window().frame(), frame);
  EXPECT_EQ(copy.title(), "Game");
  EXPECT_TRUE(copy.find("Game", "row")->checked);
}

// Each time the window becomes key the focus is in the add box's field, whatever had it when
// the window closed; while a rules problem disables the box, it is on the sidebar's list.
TEST(SettingsWindowTest, BecomingKeyPutsTheFocusInTheAddBoxOrElseOnTheList) {
  const auto focusedRole = [](SettingsCopy& copy) {
    for (const auto& e : copy.elements()) {
      if (e.focused) return e.role + " " + e.label;
    }
    return std::string("none");
  };
  {
    SettingsCopy copy;
    copy.rules(SettingsCopy::grayRightAway);
    copy.start();
    copy.show();
    const std::string field = "textField " + AddBox::placeholder();
    EXPECT_EQ(focusedRole(copy), field) << "the first opening";
    copy.window().contentView().focusNext();
    copy.window().contentView().focusNext();
    ASSERT_NE(focusedRole(copy), field);
    ASSERT_TRUE(copy.driver->close(copy.title()));
    ASSERT_TRUE(copy.driver->chooseMenuItem({"Settings\u2026"}));
    EXPECT_EQ(focusedRole(copy), field) << "reopened";
  }
  {
    SettingsCopy copy;
    copy.desktop.files().writeFileAtomically(
        std::filesystem::path(SettingsCopy::data) / "rules.json", "not the rules");
    copy.start();
    copy.show();
    ASSERT_TRUE(copy.model().problem().has_value());
    EXPECT_EQ(focusedRole(copy).rfind("list", 0), 0U) << focusedRole(copy);
  }
}

// A site opened in the browser is added from the box, its row appears selected, and its rule is
// edited in its page until its window turns gray on screen; a second edit brings the color back.
TEST(SettingsWindowTest, ASiteAddedFromTheBrowserIsListedSelectedAndGraysItsWindowOnceEdited) {
  SettingsCopy copy;
  copy.rules(SettingsCopy::grayRightAway);  // new sites: gray after 10 minutes a day
  const auto window = copy.browser(chrome, Permission::allowed, "https://www.example.org/");
  copy.start();
  copy.show();
  ASSERT_TRUE(copy.driver->move(copy.title(), {600, 200}));  // over part of the browser window
  copy.driver->press(copy.title(), "Add example.org", "button");
  const SiteRule* added = copy.rule("example.org");
  ASSERT_NE(added, nullptr);
  EXPECT_TRUE(added->usesNewSiteDefaults);
  EXPECT_EQ(copy.title(), "example.org");
  const auto row = copy.find("example.org", "row");
  ASSERT_TRUE(row);
  EXPECT_TRUE(row->checked);
  EXPECT_FALSE(copy.find("Add example.org", "button")) << "the front site is listed now";
  const SimCompositor compositor(copy.desktop.windowServer(), copy.desktop.find<SimOwnWindows>());
  const auto pixelsOf = [&](SimWindowServer::WindowNumber number) {
    std::size_t count = 0;
    for (const auto& picture : compositor.composite()) {
      count += static_cast<std::size_t>(std::ranges::count(picture.windows, number));
    }
    return count;
  };
  EXPECT_GT(pixelsOf(window), 0U) << "the browser window shows beside the settings";
  EXPECT_EQ(compositor.grayShare(window), 0.0) << "the defaults keep it in color for now";

  // "Turn gray": "Right away".
  ASSERT_TRUE(copy.find("Turn gray", "picker"));
  copy.driver->choose(copy.title(), "Turn gray", 0);
  added = copy.rule("example.org");
  ASSERT_NE(added, nullptr);
  EXPECT_FALSE(added->usesNewSiteDefaults);
  EXPECT_EQ(added->settings.trigger, GrayTrigger::rightAway());
  EXPECT_NE(copy.desktop.files().readFile("/data/rules.json").find("\"example.org\""),
            std::string::npos);
  EXPECT_EQ(compositor.grayShare(window), 1.0) << "every pixel of it that shows is gray";
  EXPECT_EQ(compositor.grayShare(copy.window().number().value()), 0.0)
      << "the settings window in front of it keeps its color";
  EXPECT_NE(copy.find("Gray now", "text"), std::nullopt) << "the row's status follows";

  // "Override the rule": "Keep in color".
  copy.driver->choose(copy.title(), "This site", 2);
  EXPECT_EQ(compositor.grayShare(window), 0.0);
}

}  // namespace
}  // namespace palewick
