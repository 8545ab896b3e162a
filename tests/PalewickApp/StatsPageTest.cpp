/*
 * Draws the statistics page from rules and history files written beforehand and checks what it
 * shows: summary lines in the first section, a row for each used site or app in the second, and
 * the button that clears the history. Files come first, because the page's summary is made from
 * what is loaded when it is shown. Elements are told apart by key, where /0/ starts the first
 * section's and /1/# a site row's. Cases that need another history drop window, model and
 * controller and start again.
 */
#include "PalewickApp/StatsPage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Platform/UI/Layout.h"
#include "Support/Sandbox.h"

#include "SettingsPageTest.h"

namespace palewick {
namespace {

class StatsPageTest : public testing::SettingsPageTest {
 protected:
  // Writes the rules file only, so it has to run before the page is shown.
  void listThree() {
    RuleSet rules = RuleSet::fresh();
    rules.addSite("youtube.com");
    rules.addApp("com.example.Game", "Game");
    rules.addSite("news.example.com");
    writeRules(rules);
  }
  // The start date decides whether two weeks can be compared. The entries stay the same, so a test
  // can vary the start alone. Days 1 to 3 fall in the latest week and day 9 in the one before,
  // which counts toward the change but not toward a row's time or visits.
  UsageHistory history(int beganDaysAgo) {
    UsageHistory h;
    h.began = desktop.clocks().now() - beganDaysAgo * 86400.0;
    h.days[dayKey(1)].sites["youtube.com"] = {.seconds = 5400, .visits = 2};
    h.days[dayKey(2)].sites["app:com.example.Game"] = {.seconds = 600, .visits = 1};
    h.days[dayKey(3)].sites["news.example.com"] = {.seconds = 125, .visits = 0};
    h.days[dayKey(9)].sites["youtube.com"] = {.seconds = 1800, .visits = 3};
    return h;
  }
};

// A row's columns as placed: the text and where its trailing edge lies.
struct Column {
  std::string text;
  // Stays 0 for the name, which leads the row and whose trailing edge isn't compared.
  double trailing = 0;
  bool monospacedDigits = false;
  ui::ForegroundStyle style = ui::ForegroundStyle::primary;
  // Compares positions exactly, so expected edges have to be worked out with the same rounding as
  // the layout's.
  bool operator==(const Column&) const = default;
};

TEST_F(StatsPageTest, TheSummarysLinesAndSiteRowsAreShownInColumns) {
  // Twenty days of history give both weeks their complete days, so each row has its change;
  // three days give none.
  for (const int beganDaysAgo : {20, 3}) {
    SCOPED_TRACE(beganDaysAgo);
    // The window goes first, then the model it draws, then the controller, so that the next round
    // starts from the new files.
    window.reset();
    model.reset();
    controller.reset();
    listThree();
    writeHistory(history(beganDaysAgo));
    show<StatsPage>();
    const UsageSummary& summary = *model->usageSummary;
    // With two lines or more, both the first line's look and that of the others are checked.
    ASSERT_GE(summary.lines.size(), 2u);
    ASSERT_EQ(summary.sites.size(), 3u);

    std::vector<std::string> lines;
    std::map<std::string, std::vector<Column>> rows;  // by host
    std::optional<double> trailingEdge;
    auto& view = window->contentView();
    for (const auto& e : elements()) {
      if (e.key.starts_with("/0/")) {
        lines.push_back(e.label);
        const bool first = lines.size() == 1;
        EXPECT_EQ(e.font, first ? ui::Font::callout : ui::Font::body) << e.label;
        EXPECT_EQ(e.style, first ? ui::ForegroundStyle::secondary : ui::ForegroundStyle::primary)
            << e.label;
      } else if (e.key.starts_with("/1/#") && e.role == "text") {
        // The host lies between the four characters of "/1/#" and the last slash:
        // "/1/#youtube.com/1" gives "youtube.com".
        const std::string host = e.key.substr(4, e.key.rfind('/') - 4);
        if (rows[host].empty()) {
          // The part of the key before the last slash names the row itself. The rows share one
          // trailing edge, so keeping the last one read is enough.
          trailingEdge = view.node(e.key.substr(0, e.key.rfind('/')))->frame.maxX();
          EXPECT_EQ(e.label, model->rules->displayName(host));  // the name leads the row
          rows[host].push_back({e.label, 0, false, e.style});
          continue;
        }
        rows[host].push_back(
            {e.label, e.frame.maxX(), view.node(e.key)->environment.monospacedDigits, e.style});
      }
    }
    EXPECT_EQ(lines, summary.lines);
    ASSERT_TRUE(trailingEdge);

    // The columns end at the row's trailing edge, each a column's width and a spacing apart.
    const double spacing = 8;
    // Worked out from the right: the change ends at the row's edge, and visits end one change
    // column and 8 points before it. With three days of history there is no change column, so
    // visits take the edge themselves.
    const double change = *trailingEdge;
    const double visits = beganDaysAgo == 20
                              ? change - ui::Layout::snapWidth(StatsPage::changeWidth) - spacing
                              : *trailingEdge;
    const double time = visits - ui::Layout::snapWidth(StatsPage::visitsWidth) - spacing;
    using enum ui::ForegroundStyle;
    std::map<std::string, std::vector<Column>> expected = {
        {"youtube.com",
         {{"youtube.com", 0, false, primary},
          {"1h 30m", time, true, primary},
          {"2 visits", visits, true, secondary}}},
        {"app:com.example.Game",
         {{"Game", 0, false, primary},
          {"10m", time, true, primary},
          {"1 visit", visits, true, secondary}}},
        {"news.example.com",
         {{"news.example.com", 0, false, primary},
          {"2m", time, true, primary},
          {"0 visits", visits, true, secondary}}},
    };
    // The change is the difference of the two weeks' daily averages, in whole minutes. For
    // youtube.com, 90 minutes against 30 leaves 60, and 60 / 7 is about 8.6, shown as 8m. The
    // app's 10 / 7 gives 1m, and 125 seconds over seven days is under a minute, so it reads as the
    // same.
    if (beganDaysAgo == 20) {
      expected["youtube.com"].push_back({"up 8m a day", change, true, secondary});
      expected["app:com.example.Game"].push_back({"up 1m a day", change, true, secondary});
      expected["news.example.com"].push_back({"same", change, true, secondary});
    }
    EXPECT_EQ(rows, expected);
  }
}

// The row of a host that has left the list since the summary was made is named as the rules
// name any key: the host itself, an app key by its bundle identifier.
TEST_F(StatsPageTest, ARowOfAHostNoLongerListedShowsItsKeysName) {
  listThree();
  writeHistory(history(20));
  show<StatsPage>();
  // The app has its own name while it is listed, which gives the last check its meaning.
  EXPECT_TRUE(std::ranges::count(texts(), "Game"));
  // Rules are removed from a copy, as the loop runs over the model's own list, which mustn't
  // change under it.
  RuleSet rules = *model->rules;
  for (const auto& site : model->rules->sites) {
    if (site.host != "news.example.com") rules.removeSite(site.id);
  }
  onMainThread([&] { ASSERT_TRUE(model->save(rules)); });
  // Saving rules leaves the summary as it was, so rows for the two removed hosts are still drawn.
  ASSERT_EQ(model->usageSummary->sites.size(), 3u);
  const auto shown = texts();
  EXPECT_TRUE(std::ranges::count(shown, "youtube.com"));
  EXPECT_TRUE(std::ranges::count(shown, "com.example.Game"));
  EXPECT_FALSE(std::ranges::count(shown, "Game"));
}

TEST_F(StatsPageTest, ClearHistoryEmptiesTheHistoryFileAndCancelLeavesIt) {
  listThree();
  writeHistory(history(20));
  show<StatsPage>();
  // Both the file and the page's whole text are kept, to show that Cancel changes neither.
  const std::string before = bytes(historyFile);
  const std::string page = driver.text(title);

  driver.press(title, "Clear history…");
  EXPECT_TRUE(*model->showsClearConfirmation);
  std::vector<std::string> dialog;
  for (const auto& e : elements()) {
    // Role and label together fix the order of the dialog's texts and buttons as well as their
    // wording.
    if (e.inDialog) dialog.push_back(e.role + " " + e.label);
  }
  EXPECT_EQ(dialog, (std::vector<std::string>{
                        "text Clear your history?",
                        "text Palewick forgets the time and visits it has counted. This can't "
                        "be undone.",
                        "button Clear History", "button Cancel"}));
  driver.answerDialog(title, "Cancel");
  EXPECT_FALSE(*model->showsClearConfirmation);
  EXPECT_EQ(bytes(historyFile), before);
  EXPECT_EQ(driver.text(title), page);

  driver.press(title, "Clear history…");
  driver.answerDialog(title, "Clear History");
  EXPECT_FALSE(*model->showsClearConfirmation);
  const UsageHistory cleared = readHistory();
  EXPECT_TRUE(cleared.days.empty());
  // Counting starts over at the moment of clearing; the exact match relies on the sandbox's clock
  // standing still.
  EXPECT_EQ(cleared.began, desktop.clocks().now());
  // The page shows the emptied history at once: lines counted from zero and no site rows.
  EXPECT_TRUE(model->usageSummary->sites.empty());
  std::vector<std::string> lines;
  for (const auto& e : elements()) {
    // Only site rows have a # in a second-section key, so other content there is allowed.
    EXPECT_FALSE(e.key.find('#') != std::string::npos && e.key.starts_with("/1/")) << e.key;
    if (e.key.starts_with("/0/")) lines.push_back(e.label);
  }
  EXPECT_EQ(lines, controller->usageSummary().lines);
  // No time at all is written as less than a minute, not as 0m.
  EXPECT_EQ(lines.at(0), "Today so far: <1m, 0 visits");
}

// While the history file is not used, the page says why first and cannot clear it.
TEST_F(StatsPageTest, AHistoryProblemIsShownFirstAndClearingCannotBePressed) {
  const struct {
    const char* name;
    std::optional<std::string> history;  // none: the file cannot be read
    const char* text;
  } cases[] = {
      {"newer", testing::readFixture("History/newer-schema.json"),
       "Your history was saved by a newer version of Palewick, so it's left as it is. This shows "
       "only what was counted since Palewick started, and it isn't saved."},
      {"unreadable", std::nullopt,
       "Your history couldn't be read, so it's left as it is. This shows only what was counted "
       "since Palewick started, and it isn't saved."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    window.reset();
    model.reset();
    controller.reset();
    // Lifts a read failure set by an earlier case before any file is written again.
    files.heal();
    listThree();
    // The unreadable case needs a file too, since a missing one would be a different state. Its
    // content doesn't matter, as reading it fails.
    files.writeFileAtomically(historyFile, c.history.value_or("{}"));
    if (!c.history)
      files.fail(FailingFileSystem::Operation::read, std::errc::io_error, historyFile);
    show<StatsPage>();
    // Taken from the sandbox's own table of files, because an ordinary read would fail in the
    // unreadable case.
    const std::string before = files.files().at(historyFile);
    const auto shown = elements();
    ASSERT_FALSE(shown.empty());
    // Guards the index below: two elements come before the first section's text.
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown[2].key, "/0/0");  // the first section's text
    EXPECT_EQ(shown[2].label, c.text);
    EXPECT_EQ(shown[2].style, ui::ForegroundStyle::secondary);
    const auto clear = driver.find(title, "Clear history…", "button");
    ASSERT_TRUE(clear);
    EXPECT_FALSE(clear->enabled);
    // Pressing the disabled button must neither open the dialog nor touch the file.
    driver.press(title, "Clear history…");
    EXPECT_FALSE(*model->showsClearConfirmation);
    EXPECT_EQ(files.files().at(historyFile), before);
  }
}

// The page draws whatever summary the model holds: without lines the summary's section stays
// empty, one line is shown in the callout font.
TEST_F(StatsPageTest, ASummaryWithoutLinesOrSitesShowsOnlyWhatItHas) {
  listThree();
  show<StatsPage>();
  // Puts a summary straight into the model, past the controller, to reach states that a real
  // history doesn't give, such as one with no lines.
  for (const auto& lines : {std::vector<std::string>{}, std::vector<std::string>{"Only"}}) {
    UsageSummary summary;
    summary.lines = lines;
    onMainThread([&] { model->usageSummary = summary; });
    std::vector<std::string> shown;
    for (const auto& e : elements()) {
      // Leaves out the button and other elements that aren't texts, so that only wording is
      // compared.
      if (e.role != "text") continue;
      shown.push_back(e.label);
      if (e.label == "Only") {
        EXPECT_EQ(e.font, ui::Font::callout);
      }
    }
    // The note about counting ends the page in both cases; with no lines it is the only text.
    std::vector<std::string> expected = lines;
    expected.push_back("Counted while Palewick runs. Stays on this Mac.");
    EXPECT_EQ(shown, expected);
  }
}

}  // namespace
}  // namespace palewick
