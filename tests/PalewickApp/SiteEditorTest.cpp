/*
 * Runs the settings page of a single rule against a sandboxed desktop: a test builds a model from
 * a known rule list, draws the detail pane, opens a rule's page and drives its controls by their
 * labels. A change goes from a control through the editor into the model's rules and on to the
 * rules file, so checks compare the page, the model and the stored rules. The model has to exist
 * before the pane is drawn, because the pane's closure reads it, and the page is chosen last.
 */
#include "PalewickApp/SiteEditor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "PalewickApp/DetailPane.h"
#include "PalewickCore/DayOff.h"
#include "SettingsPageHost.h"
#include "Support/Sandbox.h"

namespace palewick {
namespace {

using Page = SettingsModel::Page;
using testing::contains;

// Fixed ids let a test name a rule before the list holding it is built; listed() hands each one to
// the rules through a generator.
const Uuid newsID = *Uuid::parse("C0000000-0000-4000-8000-000000000001");
const Uuid videoID = *Uuid::parse("C0000000-0000-4000-8000-000000000002");
const Uuid gameID = *Uuid::parse("C0000000-0000-4000-8000-000000000003");

// The sandbox's today is a Monday, so a rule with these settings is off today.
const SiteSettings weekendsRightAway(std::nullopt, {Weekday::saturday, Weekday::sunday},
                                     GrayTrigger::rightAway(), StayGray::untilLeave());
// What only a web rule can do: count per browsing session and stay gray until the browsers
// quit.
const SiteSettings perSession(std::nullopt, weekdayAll(),
                              GrayTrigger::afterLimit(20, std::nullopt, CountPeriod::session),
                              StayGray::untilChromeQuits());

// news.example on the defaults for new sites, video.example gray at once on weekends only, and
// the app Game counting per browsing session, as an app rule written elsewhere may.
RuleSet listed() {
  // The order of adding matters: tests read news.example as sites[0] and the app as sites[2].
  RuleSet rules = RuleSet::fresh();
  rules.addSite("news.example", [] { return newsID; });
  rules.addSite("video.example", [] { return videoID; });
  rules.updateSettings(videoID, weekendsRightAway);
  rules.addApp("com.example.Game", "Game", [] { return gameID; });
  // The flag has to be cleared as well as the settings assigned, since a rule still on the
  // defaults takes its effective settings from them and perSession would have no effect.
  rules.sites[2].usesNewSiteDefaults = false;
  rules.sites[2].settings = perSession;
  return rules;
}

// The editor shown the way the detail pane shows it.
class SiteEditorTest : public testing::SettingsPageHost {
 protected:
  // Replaces the model, draws the pane over it and only then sets the page, so the pane has to
  // follow a change of page. The returned reference lasts until the next make.
  SettingsModel& showSite(const Uuid& id, RuleSet rules = listed()) {
    SettingsModel& m = make(std::move(rules));
    show([this] { return DetailPane(*model).body(); });
    open(Page::site(id));
    return m;
  }
  // An empty page is the state with no rule selected, as after the last rule is removed. The model
  // is touched on the main thread only, where the interface runs.
  void open(std::optional<Page> page) {
    onMainThread([&] { model->page = page; });
  }
  // The id must be listed, since the search result is dereferenced unchecked. The reference points
  // into the model's current rules, so a test that changes the list has to copy the rule first.
  const SiteRule& rule(const Uuid& id) {
    return *std::ranges::find(model->rules->sites, id, &SiteRule::id);
  }
  std::string summary() { return byKey("#summary")->label; }
  // Computed from the model's rules at the sandbox's time, so it follows a pin or a day off just
  // as the page should.
  std::string expectedSummary(const Uuid& id) {
    return model->rules->summary(rule(id), now(), calendar());
  }
};

TEST_F(SiteEditorTest, AWebRuleIsTitledByItsHostAndAnAppRuleByItsName) {
  showSite(newsID);
  const auto name = byKey("#name");
  EXPECT_EQ(name->label, "news.example");
  EXPECT_EQ(name->font, ui::Font::title2);
  const auto remove = find("Remove from list", "button");
  ASSERT_TRUE(remove);
  EXPECT_EQ(window->contentView().node(remove->key)->view->role, ui::ButtonRole::destructive);
  // Name and button share the first row, the button at its trailing end.
  EXPECT_EQ(remove->frame.origin.y, name->frame.origin.y);
  // A gap of more than 80 points shows that the button is pushed to the far end rather than merely
  // following the name.
  EXPECT_GT(remove->frame.origin.x, name->frame.origin.x + name->frame.size.width + 80);
  EXPECT_EQ(byKey("#summary")->font, ui::Font::headline);
  EXPECT_EQ(summary(), expectedSummary(newsID));
  // This local hides the fixture's now() for the rest of the test; expectedSummary() still calls
  // the method.
  const auto now = find("Right now", "labeled");
  ASSERT_TRUE(now);
  EXPECT_EQ(now->value, model->statusText(rule(newsID)));
  // The literal guards against the page and statusText() agreeing on a wrong text.
  EXPECT_EQ(now->value, "In color: 0 of 3 opens this hour");
  const auto pin = find("This site", "picker");
  ASSERT_TRUE(pin);
  EXPECT_EQ(pin->value, "Follow the rule");
  const auto* pinNode = window->contentView().node(pin->key);
  EXPECT_EQ(pinNode->view->pickerStyleValue, ui::PickerStyle::segmented);
  // The picker keeps its label, by which the driver finds it, but doesn't draw it; the page's text
  // is checked for that below.
  EXPECT_TRUE(pinNode->environment.labelsHidden);
  EXPECT_EQ(pinNode->view->choices,
            (std::vector<std::string>{"Follow the rule", "Keep gray", "Keep in color"}));
  EXPECT_FALSE(contains(driver().text(title), "This site"));
  EXPECT_EQ(find("Override the rule", "section")->label, "Override the rule");

  // The same window moves to the app's page, so the wording has to change with the rule and
  // nothing may be left of the site's.
  open(Page::site(gameID));
  EXPECT_EQ(byKey("#name")->label, "Game");
  EXPECT_TRUE(find("This app", "picker"));
  EXPECT_FALSE(find("This site"));
}

TEST_F(SiteEditorTest, ARuleOnTheDefaultsSaysSoUntilItsEditorGivesItItsOwnSettings) {
  SettingsModel& m = showSite(newsID);
  const auto row = find("Rule", "labeled");
  ASSERT_TRUE(row);
  EXPECT_EQ(row->value, "Uses the defaults for new sites");
  // The button is offered only to a rule with its own settings; here it would have nothing to
  // undo.
  EXPECT_FALSE(find("Use the defaults for new sites again"));
  EXPECT_EQ(find("Turn gray")->value, "After a limit");
  EXPECT_EQ(find("Opens", "checkbox")->checked, true);

  // Any change in the editor gives the rule its own settings.
  driver().choose(title, "Stay gray", 1);
  // The expected settings are the defaults with one field changed: the first edit copies what the
  // rule was using and alters only what was chosen. Choice 1 of Stay gray means minutes, starting
  // at 10.
  SiteSettings own = SiteSettings::forNewSites();
  own.stayGray = StayGray::forMinutes(10);
  EXPECT_FALSE(stored().sites[0].usesNewSiteDefaults);
  EXPECT_EQ(stored().sites[0].settings, own);
  EXPECT_FALSE(find("Rule", "labeled"));
  EXPECT_TRUE(find("Use the defaults for new sites again", "button"));
  EXPECT_EQ(find("10 minutes", "stepper")->value, "10");

  // A later change of the defaults no longer reaches it.
  RuleSet newer = *m.rules;
  newer.newSiteDefaults.trigger = GrayTrigger::rightAway();
  // An ASSERT in a lambda leaves only the lambda, so the checks after it still run if the save
  // fails.
  onMainThread([&] { ASSERT_TRUE(m.save(newer)); });
  EXPECT_EQ(stored().effectiveSettings(stored().sites[0]), own);
  EXPECT_EQ(find("Turn gray")->value, "After a limit");
  EXPECT_EQ(summary(), own.sentence(calendar()));

  // The button brings the defaults back, with a copy of them in the file.
  driver().press(title, "Use the defaults for new sites again", "button");
  EXPECT_TRUE(stored().sites[0].usesNewSiteDefaults);
  EXPECT_EQ(stored().sites[0].settings, newer.newSiteDefaults);
  EXPECT_EQ(find("Rule", "labeled")->value, "Uses the defaults for new sites");
  EXPECT_EQ(find("Turn gray")->value, "Right away");
  EXPECT_EQ(summary(), newer.newSiteDefaults.sentence(calendar()));
}

// Having own settings is a flag of its own and isn't worked out by comparing values. A rule whose
// settings happen to equal the defaults therefore stays apart from them when the defaults change
// later.
TEST_F(SiteEditorTest, AnEditEqualToTheDefaultsStillGivesTheRuleItsOwnSettings) {
  showSite(newsID);
  driver().choose(title, "Counted", 0);  // "In an hour" again: written even when unchanged
  EXPECT_FALSE(stored().sites[0].usesNewSiteDefaults);
  EXPECT_EQ(stored().sites[0].settings, SiteSettings::forNewSites());
  EXPECT_TRUE(find("Use the defaults for new sites again", "button"));
}

// The page shows a count per session as per day and gray until the browsers quit as gray until
// left. Stepping the minutes from 20 to 19 stores the whole set as shown, so the period and the
// stay change too although neither control was touched.
TEST_F(SiteEditorTest, AnAppRuleIsShownPerDayUntilLeftAndTheFirstEditStoresThat) {
  showSite(gameID);
  EXPECT_EQ(find("Counted")->value, "In a day");
  EXPECT_EQ(find("Stay gray")->value, "Until I leave the app");
  EXPECT_EQ(stored().sites[2].settings, perSession);  // nothing written by showing it

  driver().step(title, "20 minutes", 1);  // down to 19
  const SiteRule game = stored().sites[2];
  EXPECT_EQ(game.settings, SiteSettings(std::nullopt, weekdayAll(),
                                        GrayTrigger::afterLimit(19, std::nullopt, CountPeriod::day),
                                        StayGray::untilLeave()));
  EXPECT_EQ(find("19 minutes", "stepper")->value, "19");
}

TEST_F(SiteEditorTest, EachOverrideIsSavedAndEndsTheSummary) {
  showSite(newsID);
  const std::string sentence = SiteSettings::forNewSites().sentence(calendar());
  struct Case {
    // The position in the picker: 0 follows the rule, 1 keeps gray, 2 keeps in color.
    std::int64_t choice;
    SitePin pin;
    std::string ending;
    std::string status;
  };
  const Case cases[] = {
      {1, SitePin::grayThisSite, " Keep gray is on.", "Kept gray"},
      {2, SitePin::showInColor, " Keep in color is on.", "Kept in color"},
      {0, SitePin::followSettings, "", "In color: 0 of 3 opens this hour"},
      {0, SitePin::followSettings, "", "In color: 0 of 3 opens this hour"},  // written again
  };
  int writes = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ending);
    driver().choose(title, "This site", c.choice);
    EXPECT_EQ(stored().sites[0].pin, c.pin);
    // A pin lies beside the settings, so overriding a rule doesn't take it off the defaults.
    EXPECT_TRUE(stored().sites[0].usesNewSiteDefaults);
    EXPECT_EQ(summary(), sentence + c.ending);
    EXPECT_EQ(find("Right now")->value, c.status);
    EXPECT_EQ(find("This site")->value, c.choice == 0   ? "Follow the rule"
                                        : c.choice == 1 ? "Keep gray"
                                                        : "Keep in color");
    ++writes;
  }
  // One log line for each of the four choices: the repeated one counts as a save too, and showing
  // the page adds none.
  EXPECT_EQ(std::ranges::count_if(
                desktop.transcript().diagnostics(client->id()),
                [](std::string_view line) { return line.ends_with("rules changed in settings"); }),
            writes);
}

TEST_F(SiteEditorTest, OffTodayEndsTheSummaryAfterThePin) {
  RuleSet rules = listed();
  // Today, Monday 10 March, is a shared day off.
  rules.addDayOff(DayOff(Uuid::random(), "Holiday", 3, 10));
  // This page uses a fresh listed() without the day off, so the rule is off only because Monday
  // isn't one of its days.
  showSite(videoID);  // weekends only
  EXPECT_EQ(summary(), weekendsRightAway.sentence(calendar()) + " Off today.");
  driver().choose(title, "This site", 1);
  EXPECT_EQ(summary(), weekendsRightAway.sentence(calendar()) + " Keep gray is on. Off today.");

  // A shared day off ends every summary so, whatever the rule's days.
  make(rules);
  show([this] { return DetailPane(*model).body(); });
  open(Page::site(newsID));
  EXPECT_EQ(summary(), SiteSettings::forNewSites().sentence(calendar()) + " Off today.");
  // The rule runs on all weekdays, so the status gives the day off as its reason.
  EXPECT_EQ(find("Right now")->value, "Off today: day off");
}

TEST_F(SiteEditorTest, SettingsThatFailValidationAreDroppedWithoutAMessage) {
  SettingsModel& m = showSite(videoID);
  const std::string bytes = rulesBytes();
  SiteSettings invalid = weekendsRightAway;
  // A limit of zero minutes with no limit on opens isn't valid. The editor is called directly here
  // to hand it such settings.
  invalid.trigger = GrayTrigger::afterLimit(0, std::nullopt, CountPeriod::day);
  onMainThread([&] { SiteEditor(m, rule(videoID)).changeSettings(invalid); });
  EXPECT_EQ(rulesBytes(), bytes);
  EXPECT_EQ(rule(videoID).settings, weekendsRightAway);
  EXPECT_EQ(*m.addMessage, std::nullopt);
  EXPECT_EQ(find("Turn gray")->value, "Right away");
}

// The removed rule is the second of three, so landing on news.example and not on the app tells the
// first remaining rule from the next one.
TEST_F(SiteEditorTest, RemovingMovesToTheFirstRemainingRuleThenToTheEmptyPage) {
  SettingsModel& m = showSite(videoID);
  driver().press(title, "Remove from list", "button");
  EXPECT_EQ(stored().sites.size(), 2U);
  EXPECT_EQ(*m.page, Page::site(newsID));
  EXPECT_EQ(byKey("#name")->label, "news.example");
  driver().press(title, "Remove from list", "button");
  EXPECT_EQ(*m.page, Page::site(gameID));
  driver().press(title, "Remove from list", "button");
  EXPECT_TRUE(stored().sites.empty());
  EXPECT_EQ(*m.page, std::nullopt);
  EXPECT_TRUE(find("Add a website", "text"));
}

// An editor made before its rule was removed elsewhere (from the status menu, say) finds no
// rule: its pin, defaults and settings steps save nothing; removing, which never fails, saves
// the rules unchanged.
TEST_F(SiteEditorTest, AnEditorOfARuleRemovedElsewhereChangesNothing) {
  SettingsModel& m = showSite(newsID);
  // A copy, because removeSite() changes the list that rule() points into.
  const SiteRule stale = rule(newsID);
  onMainThread([&] { controller->removeSite(stale); });
  EXPECT_EQ(*m.page, Page::site(videoID));
  EXPECT_EQ(byKey("#name")->label, "video.example");
  const RuleSet left = stored();
  const auto saves = [this] {
    return std::ranges::count_if(
        desktop.transcript().diagnostics(client->id()),
        [](std::string_view line) { return line.ends_with("rules changed in settings"); });
  };
  // Taken after the removal above, so that a line logged by it isn't counted against the editor.
  const auto before = saves();
  const SiteEditor editor(m, stale);
  // Each step looks its rule up by an id that is gone. A step that wrote its stale copy back would
  // bring the removed rule to life again.
  onMainThread([&] {
    editor.pinBinding().set(SitePin::grayThisSite);
    editor.useDefaults();
    editor.changeSettings(weekendsRightAway);
  });
  EXPECT_EQ(saves(), before);
  EXPECT_EQ(stored(), left);
  onMainThread([&] { editor.remove(); });
  EXPECT_EQ(saves(), before + 1);
  EXPECT_EQ(stored(), left);
  EXPECT_EQ(*m.rules, left);
}

TEST_F(SiteEditorTest, UnderARulesFileProblemThePageIsGrayedAndWritesNothing) {
  const std::string bytes = testing::readFixture("Rules/v4-newer.json");
  // The newer file has to be in place before the model is made over it, so that the problem is met
  // on loading.
  files.writeFileAtomically(rulesFile, bytes);
  SettingsModel& m = makeOverFile();
  // A site added from the status menu is listed in memory only.
  onMainThread([&] { ASSERT_TRUE(controller->addSite("news.example")); });
  ASSERT_EQ(m.rules->sites.size(), 1U);
  show([this] { return DetailPane(*model).body(); });
  open(Page::site(m.rules->sites[0].id));
  ASSERT_TRUE(find("Remove from list", "button"));
  // Everything on the page must be disabled except the notice.
  for (const auto& e : elements()) {
    if (!contains(e.key, "#notice")) {
      EXPECT_FALSE(e.enabled) << e.key;
    }
  }
  // Presses and choices on disabled controls must have no effect, neither on the list in memory
  // nor on the file.
  driver().press(title, "Remove from list", "button");
  driver().choose(title, "This site", 1);
  driver().choose(title, "Turn gray", 0);
  EXPECT_EQ(m.rules->sites.size(), 1U);
  EXPECT_EQ(m.rules->sites[0].pin, SitePin::followSettings);
  EXPECT_EQ(files.readFile(rulesFile), bytes);
}

}  // namespace
}  // namespace palewick
