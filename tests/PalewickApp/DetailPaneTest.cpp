#include "PalewickApp/DetailPane.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "PalewickApp/EmptyListView.h"
#include "PalewickApp/SiteEditor.h"
#include "Platform/UI/UnicodeText.h"
#include "SettingsPageHost.h"
#include "Support/Sandbox.h"

namespace palewick {
namespace {

using Page = SettingsModel::Page;
using testing::contains;
using Operation = FailingFileSystem::Operation;

const Uuid newsID = *Uuid::parse("B0000000-0000-4000-8000-000000000001");
const Uuid videoID = *Uuid::parse("B0000000-0000-4000-8000-000000000002");
const Uuid gameID = *Uuid::parse("B0000000-0000-4000-8000-000000000003");

// news.example on the defaults for new sites, video.example gray at once on its own settings,
// and the app Game on the defaults.
RuleSet listed() {
  RuleSet rules = RuleSet::fresh();
  rules.addSite("news.example", [] { return newsID; });
  rules.addSite("video.example", [] { return videoID; });
  rules.updateSettings(videoID, SiteSettings(std::nullopt, weekdayAll(), GrayTrigger::rightAway(),
                                             StayGray::untilLeave()));
  rules.addApp("com.example.Game", "Game", [] { return gameID; });
  return rules;
}

class DetailPaneTest : public testing::SettingsPageHost {
 protected:
  void showPane(Size size = {560, 900}) {
    show([this] { return DetailPane(*model).body(); }, size);
  }
  void open(std::optional<Page> page) {
    onMainThread([&] { model->page = page; });
  }
  bool shows(const std::string& text) {
    const auto all = texts();
    return std::ranges::find(all, text) != all.end();
  }
  // Whether some shown element belongs to the page with identity `id`.
  bool onPage(const std::string& id) {
    return std::ranges::any_of(elements(), [&](const auto& e) {
      return e.key.ends_with("/#" + id) || contains(e.key, "/#" + id + "/");
    });
  }
};

TEST_F(DetailPaneTest, EachPageValueShowsItsPage) {
  RuleSet rules = listed();
  // A second rule under video.example's id: the first one in list order is shown.
  SiteRule twin = rules.sites[1];
  twin.host = "other.example";
  rules.sites.push_back(twin);
  make(rules);
  showPane();
  struct Case {
    const char* name;
    std::optional<Page> page;
    std::string identity;  // the page's own identity in the pane
    std::optional<std::string> title;
  };
  const Case cases[] = {
      {"none", std::nullopt, "empty", "Add a website"},
      {"web rule", Page::site(newsID), newsID.text(), "news.example"},
      {"app rule", Page::site(gameID), gameID.text(), "Game"},
      {"first of an id", Page::site(videoID), videoID.text(), "video.example"},
      {"unlisted rule", Page::site(Uuid::random()), "empty", "Add a website"},
      {"statistics", Page::stats(), "stats", "Counted while Palewick runs. Stays on this Mac."},
      {"defaults", Page::newSites(), "newSites", "Defaults for new sites"},
      {"days off", Page::daysOff(), "daysOff", "No days off yet."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open(c.page);
    EXPECT_TRUE(onPage(c.identity));
    if (c.title) {
      EXPECT_TRUE(shows(*c.title));
    }
    EXPECT_FALSE(shows("other.example"));
    EXPECT_FALSE(byKey("#notice"));
    EXPECT_FALSE(window->contentView().node("/#detail")->environment.disabled);
  }
}

TEST_F(DetailPaneTest, TheEmptyPageOffersTheFrontSiteOrHintsAtHowToAddOne) {
  SettingsModel& m = make(RuleSet::fresh());
  showPane();
  ASSERT_EQ(*m.page, std::nullopt);
  const std::string intro =
      "New sites start with: " + m.rules->newSiteDefaults.sentence(calendar());
  const auto defaults = find(intro, "text");
  ASSERT_TRUE(defaults);
  EXPECT_EQ(defaults->style, ui::ForegroundStyle::secondary);
  EXPECT_EQ(find("Add a website")->font, ui::Font::title2);
  EXPECT_FALSE(shows("Open the site in your browser, or type it in the box on the left."));

  const auto add = find("Add example.org from your browser", "button");
  ASSERT_TRUE(add);
  const auto& button = *window->contentView().node(add->key)->view;
  EXPECT_EQ(button.buttonStyleValue, ui::ButtonStyle::borderedProminent);
  EXPECT_EQ(button.controlSizeValue, ui::ControlSize::large);

  // Pressing the offered site lists it and opens its editor.
  driver().press(title, "Add example.org from your browser", "button");
  ASSERT_EQ(stored().sites.size(), 1U);
  const SiteRule added = stored().sites[0];
  EXPECT_EQ(added.host, "example.org");
  EXPECT_EQ(*m.page, Page::site(added.id));
  EXPECT_TRUE(onPage(added.id.text()));
  EXPECT_TRUE(find("Remove from list", "button"));

  // The front window's site is covered now: the page, shown again, only hints.
  open(std::nullopt);
  EXPECT_FALSE(find("Add example.org from your browser"));
  const auto hint = find("Open the site in your browser, or type it in the box on the left.");
  ASSERT_TRUE(hint);
  EXPECT_EQ(hint->style, ui::ForegroundStyle::secondary);
}

// While the rules file could not be used the notice stands above every page and only the
// statistics page can be used.
TEST_F(DetailPaneTest, AProblemNoticeStandsAboveAnInertPageExceptTheStatistics) {
  const std::string unreadable =
      "Your rules file couldn't be read, so it was left exactly as it is.";
  const std::string newer =
      "Your rules file was saved by a newer version of this app, so it can't be changed here.";
  struct Case {
    const char* fixture;
    std::optional<Page> page;
    std::string notice;
    bool usable;
  };
  const Case cases[] = {
      {"Rules/not-json.json", Page::stats(), unreadable, true},
      {"Rules/not-json.json", Page::daysOff(), unreadable, false},
      {"Rules/not-json.json", Page::newSites(), unreadable, false},
      {"Rules/v4-newer.json", std::nullopt, newer, false},
      {"Rules/v4-newer.json", Page::stats(), newer, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fixture) + " " + (c.page ? c.page->text() : "none"));
    if (window) window->close();
    model.reset();
    controller.reset();
    const std::string bytes = testing::readFixture(c.fixture);
    files.writeFileAtomically(rulesFile, bytes);
    makeOverFile();
    ASSERT_TRUE(model->problem());
    showPane();
    open(c.page);

    const auto notice = byKey("#notice");
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->label, c.notice);
    EXPECT_EQ(notice->style, ui::ForegroundStyle::primary);
    EXPECT_EQ(notice->font, ui::Font::body);
    EXPECT_EQ(notice->enabled, c.usable);
    // Padded on every side and above the page.
    EXPECT_GE(notice->frame.origin.y, 16);
    const std::string screen = driver().text(title);
    for (const auto& line : window->contentView().node(notice->key)->lines) {
      EXPECT_TRUE(contains(screen, line.text())) << line.text();
    }
    std::size_t pageElements = 0;
    for (const auto& e : elements()) {
      if (contains(e.key, "#notice")) continue;
      ++pageElements;
      EXPECT_EQ(e.enabled, c.usable) << e.key;
      EXPECT_GE(e.frame.origin.y, notice->frame.origin.y + notice->frame.size.height + 16) << e.key;
    }
    EXPECT_GT(pageElements, 0U);

    if (!c.page) {
      // The grayed empty page's button offers the front site and cannot be pressed.
      ASSERT_TRUE(find("Add example.org from your browser", "button"));
      driver().press(title, "Add example.org from your browser", "button");
      EXPECT_EQ(*model->page, std::nullopt);
      EXPECT_TRUE(controller->rules().sites.empty());
    }
    if (c.page == Page::newSites()) {
      driver().choose(title, "Turn gray", 0);
      EXPECT_EQ(model->rules->newSiteDefaults, SiteSettings::forNewSites());
    }
    if (c.page == Page::daysOff()) {
      driver().press(title, "Add day off", "button");
      EXPECT_TRUE(model->rules->daysOff.empty());
    }
    if (c.page == Page::stats()) {
      // Clearing the history stays within reach.
      driver().press(title, "Clear history…", "button");
      EXPECT_TRUE(*model->showsClearConfirmation);
      driver().answerDialog(title, "Cancel");
      EXPECT_FALSE(*model->showsClearConfirmation);
    }
    EXPECT_EQ(files.readFile(rulesFile), bytes);
  }
}

TEST_F(DetailPaneTest, ADefaultsChangeReachesTheDefaultsPageTheEmptyPageAndTheRulesOnThem) {
  SettingsModel& m = make(listed());
  showPane();
  open(Page::newSites());
  const SiteSettings before = m.rules->newSiteDefaults;
  EXPECT_EQ(find("Defaults for new sites")->font, ui::Font::title2);
  EXPECT_EQ(find("Copied onto each site and app you add. The ones you haven't changed keep "
                 "following these.")
                ->style,
            ui::ForegroundStyle::secondary);
  EXPECT_EQ(find(before.sentence(calendar()))->font, ui::Font::headline);
  EXPECT_EQ(find("Turn gray")->value, "After a limit");

  driver().choose(title, "Turn gray", 0);  // "Right away"
  const SiteSettings after = m.rules->newSiteDefaults;
  EXPECT_EQ(after.trigger, GrayTrigger::rightAway());
  EXPECT_EQ(stored().newSiteDefaults, after);
  EXPECT_TRUE(shows(after.sentence(calendar())));
  EXPECT_FALSE(shows(before.sentence(calendar())));
  EXPECT_EQ(find("Turn gray")->value, "Right away");

  // The rules on the defaults follow them, in the file too; the others keep their own.
  const RuleSet file = stored();
  EXPECT_EQ(file.effectiveSettings(file.sites[0]), after);  // news.example
  EXPECT_EQ(file.sites[0].settings, after);
  EXPECT_EQ(file.effectiveSettings(file.sites[2]), after);  // Game
  EXPECT_EQ(file.sites[1].settings, listed().sites[1].settings);
  EXPECT_FALSE(file.sites[1].usesNewSiteDefaults);

  open(std::nullopt);
  EXPECT_TRUE(shows("New sites start with: " + after.sentence(calendar())));
  for (const Uuid& id : {newsID, gameID}) {
    open(Page::site(id));
    EXPECT_EQ(byKey("#summary")->label, after.sentence(calendar()));
    EXPECT_EQ(find("Turn gray")->value, "Right away");
  }
  open(Page::site(videoID));
  EXPECT_EQ(byKey("#summary")->label, listed().sites[1].settings.sentence(calendar()));
}

TEST_F(DetailPaneTest, ADefaultsChangeThatCannotBeSavedShowsTheStoredDefaults) {
  SettingsModel& m = make(listed());
  showPane();
  open(Page::newSites());
  const std::string bytes = rulesBytes();
  files.fail(Operation::write);
  driver().choose(title, "Turn gray", 0);
  driver().choose(title, "Time of day", 1);
  EXPECT_EQ(m.rules->newSiteDefaults, SiteSettings::forNewSites());
  EXPECT_EQ(find("Turn gray")->value, "After a limit");
  EXPECT_EQ(find("Time of day")->value, "All day");
  EXPECT_TRUE(shows(SiteSettings::forNewSites().sentence(calendar())));
  EXPECT_EQ(*m.addMessage, std::nullopt);
  files.heal();
  EXPECT_EQ(rulesBytes(), bytes);
}

// The empty page, at most 480 points wide and in the middle of a wide pane, wraps the sentence
// of the defaults and centres each of its lines; a narrow pane wraps the site editor's summary
// without cutting it.
TEST_F(DetailPaneTest, LongSentencesWrapAndTheEmptyPageCentresTheirLines) {
  SettingsModel& m = make(listed());
  showPane({900, 700});
  open(std::nullopt);
  const std::string intro =
      "New sites start with: " + m.rules->newSiteDefaults.sentence(calendar());
  const auto element = find(intro, "text");
  ASSERT_TRUE(element);
  EXPECT_LE(element->frame.size.width, EmptyListView::maxWidth - 2 * 40);
  const auto heading = find("Add a website", "text");
  for (const auto& e : {*element, *heading}) {
    EXPECT_LE(std::abs(e.frame.origin.x + e.frame.size.width / 2 - 450), ui::pointsPerColumn)
        << e.label;
  }
  const auto* node = window->contentView().node(element->key);
  ASSERT_NE(node, nullptr);
  ASSERT_GE(node->lines.size(), 3U);
  std::string joined;
  for (const auto& line : node->lines) joined += (joined.empty() ? "" : " ") + line.text();
  EXPECT_EQ(joined, intro);
  // Each line sits in the middle of the text's frame: its rendered row has as many blank cells
  // on either side, give or take one.
  const std::string screen = driver().text(title);
  for (const auto& line : node->lines) {
    const std::string text = line.text();
    const auto at = screen.find(text);
    ASSERT_NE(at, std::string::npos) << text;
    const auto rowStart = screen.rfind('\n', at) + 1;
    const int column = ui::UnicodeText::width(screen.substr(rowStart, at - rowStart));
    const int left = column - static_cast<int>(node->frame.origin.x / ui::pointsPerColumn) - 1;
    const int right =
        static_cast<int>(node->frame.size.width / ui::pointsPerColumn) - left - line.width;
    EXPECT_LE(std::abs(left - right), 1) << text;
  }

  // The site editor's summary wraps too and is never cut.
  showPane({320, 900});
  open(Page::site(videoID));
  const auto summary = byKey("#summary");
  ASSERT_TRUE(summary);
  const auto* summaryNode = window->contentView().node(summary->key);
  ASSERT_GE(summaryNode->lines.size(), 2U);
  std::string whole;
  for (const auto& line : summaryNode->lines) whole += (whole.empty() ? "" : " ") + line.text();
  EXPECT_EQ(whole, summary->label);
}

}  // namespace
}  // namespace palewick
