/*
 * Drives the settings window on a simulated desktop and checks its add box, list, divider and
 * detail pane against the model and the stored rules. Apart from the check of AddBox::canAdd, a
 * test first prepares a SettingsCopy with rules, browsers or apps, then calls start() and show(),
 * then acts through copy.driver or the model and reads back elements, rendered lines, rules or the
 * page. The helpers at the top slice the element list by position and role, so they depend on
 * layout order: the add box, then the list, then the divider, then the detail pane. State lives in
 * the SettingsCopy that a test or case makes for itself, so nothing carries over to the next.
 */
#include "PalewickApp/SettingsView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "PalewickApp/AddBox.h"
#include "PalewickApp/SettingsSidebar.h"
#include "PalewickCore/CountPeriod.h"
#include "PalewickCore/GrayTrigger.h"
#include "PalewickCore/StayGray.h"
#include "Platform/UI/Layout.h"
#include "SettingsCopy.h"

namespace palewick {
namespace {

using testing::SettingsCopy;
using Element = SimUIDriver::Element;
using Page = SettingsModel::Page;
using Permission = SettingsCopy::Permission;

constexpr const char* chrome = SettingsCopy::chrome;
// Used in two ways below: as the value of the model's addMessage and as the label of the text
// element that shows it.
const std::string invalid = "Type a web address such as youtube.com.";

// The add box: the elements laid out before the list.
std::vector<Element> addBox(SettingsCopy& copy) {
  std::vector<Element> box;
  for (auto& e : copy.elements()) {
    // The list itself is the end mark. Without an element of that role the whole window would be
    // returned.
    if (e.role == "list") break;
    box.push_back(std::move(e));
  }
  return box;
}
// Keeps the order of the elements, so comparing the result with a vector checks the layout order
// as well as the texts.
std::vector<std::string> labels(const std::vector<Element>& elements) {
  std::vector<std::string> out;
  for (const auto& e : elements) out.push_back(e.label);
  return out;
}
// Searches the whole window, the detail pane included; inSidebar is the narrower search.
std::vector<Element> withRole(SettingsCopy& copy, std::string_view role) {
  std::vector<Element> out;
  for (auto& e : copy.elements()) {
    if (e.role == role) out.push_back(std::move(e));
  }
  return out;
}
// The sidebar's elements of `role`: those laid out before the divider.
std::vector<Element> inSidebar(SettingsCopy& copy, std::string_view role) {
  std::vector<Element> out;
  for (auto& e : copy.elements()) {
    if (e.role == "divider") break;
    if (e.role == role) out.push_back(std::move(e));
  }
  return out;
}
// The rendered lines of the settings window.
std::vector<std::string> lines(SettingsCopy& copy) {
  std::vector<std::string> out;
  std::istringstream in(copy.driver->text(copy.title()));
  // getline drops the line break, so entry 0 is the window's top border and the content's first
  // row is entry 1.
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}
// The view of the button titled `title` in the window's current tree.
const ui::View* buttonView(const ui::View& tree, std::string_view title) {
  // Compares the view's full title, which is not shortened even where the rendered button is cut
  // to fit.
  if (tree.kind == ui::View::Kind::button && tree.text == title) return &tree;
  for (const auto& child : tree.children) {
    // Depth first, and the first match wins. The pointer leads into `tree` and is valid only as
    // long as that tree is.
    if (const auto* found = buttonView(child, title)) return found;
  }
  return nullptr;
}
// Touching edges count as inside, so a rectangle contains itself.
bool contains(const Rect& outer, const Rect& inner) {
  return inner.minX() >= outer.minX() && inner.maxX() <= outer.maxX() &&
         inner.minY() >= outer.minY() && inner.maxY() <= outer.maxY();
}

TEST(SettingsViewTest, TheSidebarKeepsItsWidthBesideTheDividerAndTheDetailTakesTheRest) {
  SettingsCopy copy;
  copy.rules(SettingsCopy::grayRightAway);
  copy.start();
  copy.show();
  // Frames are laid out on the character grid, so they are compared with the snapped width and not
  // with the raw constant.
  const double sidebar = ui::Layout::snapWidth(SettingsSidebar::width);
  // The first opening size, a larger one and a smaller one: the sidebar must neither grow nor
  // shrink with the window.
  for (const Size size : {SettingsWindow::contentSize, Size{1200, 800}, Size{600, 400}}) {
    SCOPED_TRACE(size.width);
    ASSERT_TRUE(copy.driver->resize(copy.title(), size));
    // Read back from the window after the resize, so the checks below use the size it really has.
    const Size content = copy.window().contentSize();
    const auto list = withRole(copy, "list");
    ASSERT_EQ(list.size(), 1U);
    EXPECT_EQ(list[0].frame.origin.x, 0);
    EXPECT_EQ(list[0].frame.size.width, sidebar);
    EXPECT_EQ(list[0].frame.maxY(), content.height) << "the list fills the sidebar's height";
    for (const auto& e : addBox(copy)) EXPECT_LE(e.frame.maxX(), sidebar) << e.label;
    const auto divider = withRole(copy, "divider");
    ASSERT_EQ(divider.size(), 1U);
    // Rect compares position and size at once: the divider starts where the sidebar ends, is one
    // column wide and runs the full height.
    EXPECT_EQ(divider[0].frame, Rect(sidebar, 0, ui::pointsPerColumn, content.height));
    // The pane's content is centred in all the room right of the divider.
    const auto* detail = copy.window().contentView().node("/#detail");
    ASSERT_NE(detail, nullptr);
    // The detail pane's room starts after the sidebar and the divider's single column.
    const double left = sidebar + ui::pointsPerColumn;
    EXPECT_GE(detail->frame.minX(), left);
    // The left and right margins may differ by one column, because an odd number of free columns
    // cannot be halved: 7 free columns become 3 and 4.
    EXPECT_NEAR(detail->frame.minX() - left, content.width - detail->frame.maxX(),
                ui::pointsPerColumn);
    // The same tolerance for the rows above and below the content.
    EXPECT_NEAR(detail->frame.minY(), content.height - detail->frame.maxY(), ui::pointsPerRow);
  }
}

// The box begins with the front browser window's site and the app used last, each only while
// there is one that no rule covers, the site first; both are prominent buttons that say in
// their help what they add.
TEST(SettingsViewTest, TheAddBoxOffersTheFrontSiteAndTheLastAppOnlyWhileThereAreSome) {
  // The controls that follow the offers in every case, in layout order.
  const std::vector<std::string> rest{AddBox::placeholder(), "Add", "Add an app\u2026"};
  struct Case {
    const char* name;
    std::function<void(SettingsCopy&)> setUp;
    std::vector<std::string> first;  // before the text field
  };
  const auto example = [](SettingsCopy& c) {
    c.browser(chrome, Permission::allowed, "https://www.example.org/");
  };
  const auto editor = [](SettingsCopy& c) { c.app("com.example.Editor", "Editor"); };
  const std::vector<Case> cases{
      {"nothing runs", [](SettingsCopy&) {}, {}},
      {"a browser without windows",
       [](SettingsCopy& c) { c.browser(chrome, Permission::allowed, std::nullopt); },
       {}},
      {"the front site is listed",
       [](SettingsCopy& c) { c.browser(chrome, Permission::allowed, "https://www.youtube.com/"); },
       {}},
      {"a listed parent domain covers it",
       [](SettingsCopy& c) { c.browser(chrome, Permission::allowed, "https://m.youtube.com/"); },
       {}},
      {"the browser refuses control",
       [](SettingsCopy& c) { c.browser(chrome, Permission::denied, "https://example.org/"); },
       {}},
      {"the front site", example, {"Add example.org"}},
      {"the last app", editor, {"Add Editor"}},
      {"the last app is listed", [](SettingsCopy& c) { c.app("com.example.Game", "Game"); }, {}},
      {"both",
       [&](SettingsCopy& c) {
         // The browser comes first and the editor second, so the site is offered while another
         // application was used last.
         example(c);
         editor(c);
       },
       {"Add example.org", "Add Editor"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new copy for each case, so a browser or app from one case cannot produce an offer in the
    // next.
    SettingsCopy copy;
    copy.rules(SettingsCopy::grayRightAway);
    // The browser and apps are running before start(), so the first show already has to know them.
    c.setUp(copy);
    copy.start();
    copy.show();
    std::vector<std::string> expected = c.first;
    // For "both" this gives five labels: "Add example.org", "Add Editor", the field's placeholder,
    // "Add" and "Add an app…".
    expected.insert(expected.end(), rest.begin(), rest.end());
    const auto box = addBox(copy);
    EXPECT_EQ(labels(box), expected);
    for (const auto& e : box) {
      // Searched by label in the view tree, because the style is read from the view. The text
      // field is in the box too but is no button, so the result can be null.
      const ui::View* view = buttonView(copy.window().contentView().tree(), e.label);
      if (e.label == "Add example.org") {
        EXPECT_EQ(e.help, "Add example.org from your browser to your list");
      } else if (e.label == "Add Editor") {
        EXPECT_EQ(e.help, "Add Editor, the app you used last, to your list");
      } else {
        EXPECT_EQ(e.help, "");
        if (view) {
          EXPECT_EQ(view->buttonStyleValue, ui::ButtonStyle::automatic) << e.label;
        }
        // The plain controls are done here; the checks below the branch are for the two offers
        // only.
        continue;
      }
      ASSERT_NE(view, nullptr);
      EXPECT_EQ(view->buttonStyleValue, ui::ButtonStyle::borderedProminent) << e.label;
    }
  }
}

TEST(SettingsViewTest, TheAddButtonsAddWhatTheyOffer) {
  SettingsCopy copy;
  copy.rules(SettingsCopy::grayRightAway);
  copy.browser(chrome, Permission::allowed, "https://www.example.org/");
  copy.app("com.example.Editor", "Editor");
  copy.start();
  copy.show();
  // The role is given as well, so that only a button with this label is pressed.
  copy.driver->press(copy.title(), "Add example.org", "button");
  ASSERT_NE(copy.rule("example.org"), nullptr);
  // Adding also opens the new rule's page, and the window takes its title from that page.
  EXPECT_EQ(copy.title(), "example.org");
  // The site is covered by a rule now, so its offer is gone and the app's offer moves to the front
  // of the box.
  EXPECT_EQ(labels(addBox(copy)).front(), "Add Editor");

  // The app used last when the button is clicked is the one added.
  copy.app("com.example.Notes", "Notes");
  // The button is still found under "Add Editor", its title from before Notes came to the front.
  // The click has to look up the last app anew instead of using the one in the title.
  copy.driver->press(copy.title(), "Add Editor", "button");
  // App rules are looked up by "app:" and the bundle identifier, web rules by the bare host.
  EXPECT_EQ(copy.rule("app:com.example.Editor"), nullptr);
  ASSERT_NE(copy.rule("app:com.example.Notes"), nullptr);
  EXPECT_EQ(copy.title(), "Notes");
}

TEST(SettingsViewTest, LongValuesStayOnOneLineCutInTheMiddleWithTheWholeValueInTheHelp) {
  const std::string host = "the-longest-subdomain-anyone-has-seen.example.org";
  const std::string app = "A Remarkably Long Application Name For Testing";
  SettingsCopy copy;
  copy.browser(chrome, Permission::allowed, "https://" + host + "/");
  copy.app("com.example.Long", app);
  copy.start();
  copy.show();
  const auto box = addBox(copy);
  // Stops the test before box[0] and box[1] are read from a box without both offers.
  ASSERT_GE(box.size(), 2U);
  EXPECT_EQ(box[0].help, "Add " + host + " from your browser to your list");
  EXPECT_EQ(box[1].help, "Add " + app + ", the app you used last, to your list");
  for (const auto& e : {box[0], box[1]}) {
    // A height of one row shows that the title did not wrap.
    EXPECT_EQ(e.frame.size.height, ui::pointsPerRow) << e.label;
    EXPECT_LE(e.frame.maxX(), ui::Layout::snapWidth(SettingsSidebar::width)) << e.label;
  }
  const auto shown = lines(copy);
  // Finds the first rendered line that contains `start`, at any position in it.
  const auto line = [&](std::string_view start) {
    for (const auto& l : shown) {
      if (l.find(start) != std::string::npos) return l;
    }
    // An empty line makes each search below return npos, so a missing button fails the checks
    // instead of passing them.
    return std::string();
  };
  // The start of the title is matched here and its end below, with the ellipsis in the same line;
  // together they show that the cut is in the middle.
  const std::string site = line("[ Add the-longes");
  EXPECT_NE(site.find("\u2026"), std::string::npos) << site;
  EXPECT_NE(site.find("org ]"), std::string::npos) << site;
  const std::string last = line("[ Add A Remark");
  EXPECT_NE(last.find("\u2026"), std::string::npos) << last;
  EXPECT_NE(last.find("Testing ]"), std::string::npos) << last;
}

TEST(SettingsViewTest, AddIsEnabledUnlessOnlyBlanksAreTyped) {
  const struct {
    const char* text;
    bool enabled;
  } cases[] = {
      {"", false},           {" ", false},
      {" \t ", false},       {"\u00a0\u2003\u3000", false},  // other space separators
      {"\n", true},                                          // line breaks are no blanks
      {" \u2028", true},     {" a ", true},
      {"example.com", true}, {"\xff", true},
  };
  for (const auto& c : cases) {
    // One character that is no blank is enough, as in " a ". A byte that is not valid UTF-8, such
    // as "\xff", counts as typed text too.
    EXPECT_EQ(AddBox::canAdd(c.text), c.enabled) << c.text;
  }
}

TEST(SettingsViewTest, ReturnSubmitsTheTypedSiteEvenWhileAddIsDisabled) {
  SettingsCopy copy;
  copy.rules(SettingsCopy::grayRightAway);
  copy.start();
  copy.show();
  const std::string field = AddBox::placeholder();
  EXPECT_FALSE(copy.find("Add", "button")->enabled);
  // Return does not depend on the button's state: the empty text goes to the same check as any
  // other and is answered with the message.
  copy.driver->submit(copy.title(), field);
  EXPECT_EQ(*copy.model().addMessage, invalid);
  const auto message = copy.find(invalid, "text");
  ASSERT_TRUE(message);
  EXPECT_EQ(message->font, ui::Font::caption);
  EXPECT_EQ(message->style, ui::ForegroundStyle::secondary);

  copy.driver->type(copy.title(), field, "  ");
  EXPECT_FALSE(copy.find("Add", "button")->enabled);
  // Cleared by hand, so that the check after the next submit cannot pass on the message left from
  // the first one.
  copy.model().addMessage = std::nullopt;
  copy.driver->submit(copy.title(), field);
  EXPECT_EQ(*copy.model().addMessage, invalid);
  EXPECT_EQ(*copy.model().newHost, "  ") << "the typed text stays";

  copy.driver->type(copy.title(), field, "example.com");
  EXPECT_TRUE(copy.find("Add", "button")->enabled);
  copy.driver->press(copy.title(), "Add", "button");
  ASSERT_NE(copy.rule("example.com"), nullptr);
  // Success empties the field and takes the message away; a refused text stays in the field, as
  // checked above.
  EXPECT_EQ(*copy.model().newHost, "");
  EXPECT_EQ(*copy.model().addMessage, std::nullopt);
  EXPECT_FALSE(copy.find(invalid, "text"));
  EXPECT_TRUE(copy.find("example.com", "row")->checked);

  // The same host again: a valid address, refused because a rule for it exists, so the message is
  // a different one.
  copy.driver->type(copy.title(), field, "example.com");
  copy.driver->submit(copy.title(), field);
  EXPECT_EQ(*copy.model().addMessage, "That site is already on your list.");
}

// From the keyboard, as the terminal sends it: Tab to the field, type, Return; then Tab to the
// list, whose arrows move the selection and so the page.
TEST(SettingsViewTest, TheKeyboardAddsATypedSiteAndMovesThroughTheList) {
  SettingsCopy copy;
  copy.rules(SettingsCopy::grayRightAway);
  copy.start();
  copy.show();
  using Verb = ui::KeyAction::Verb;
  const auto focused = [&] {
    for (const auto& e : copy.elements()) {
      if (e.focused) return e;
    }
    // With no focus anywhere the role is empty, so the loops below go on pressing Tab.
    return Element{};
  };
  // Ten presses at most, so a focus order that never reaches the field ends in the failed
  // assertion below and not in an endless loop.
  for (int i = 0; i < 10 && focused().role != "textField"; ++i) {
    copy.driver->pressKey({Verb::focusNext, ""});
  }
  ASSERT_EQ(focused().label, AddBox::placeholder());
  copy.driver->pressKey({Verb::insertText, "example.com"});
  copy.driver->pressKey({Verb::submit, ""});
  ASSERT_NE(copy.rule("example.com"), nullptr);
  EXPECT_EQ(copy.title(), "example.com");
  EXPECT_EQ(*copy.model().newHost, "");

  for (int i = 0; i < 10 && focused().role != "list"; ++i) {
    copy.driver->pressKey({Verb::focusNext, ""});
  }
  ASSERT_EQ(focused().role, "list");
  // The rows are now "Last 7 days", "youtube.com", "Game", "example.com", "Defaults for new sites"
  // and "Days off". From example.com one step down reaches the defaults; two steps up pass
  // example.com again and end on Game.
  copy.driver->pressKey({Verb::stepDown, ""});
  EXPECT_EQ(*copy.model().page, Page::newSites());
  EXPECT_EQ(copy.title(), "Defaults for New Sites");
  copy.driver->pressKey({Verb::stepUp, ""});
  copy.driver->pressKey({Verb::stepUp, ""});
  EXPECT_EQ(*copy.model().page, Page::site(copy.rule("app:com.example.Game")->id));
}

TEST(SettingsViewTest, TheListHoldsItsThreeSectionsWithOrWithoutRules) {
  for (const bool listed : {false, true}) {
    SCOPED_TRACE(listed);
    SettingsCopy copy;
    if (listed) copy.rules(SettingsCopy::grayRightAway);
    copy.start();
    copy.show();
    // The first and last sections have no heading, which shows as an empty label.
    EXPECT_EQ(labels(inSidebar(copy, "section")),
              (std::vector<std::string>{"", "Your sites and apps", ""}));
    std::vector<std::string> rows{"Last 7 days", "Defaults for new sites", "Days off"};
    // Rules go in after the first row, between the statistics and the defaults: three rows without
    // rules, five with them.
    if (listed) rows.insert(rows.begin() + 1, {"youtube.com", "Game"});
    EXPECT_EQ(labels(withRole(copy, "row")), rows);
    const auto shown = lines(copy);
    // The heading is also looked for in the rendered text, since it must be drawn even when no
    // rule stands below it.
    EXPECT_TRUE(std::ranges::any_of(
        shown, [](const std::string& l) { return l.find("Your sites and apps") != l.npos; }));
  }
}

// An app rule shows its name, with its icon only when the app is installed; a web rule shows
// its host and never an icon. Under each, its status text.
TEST(SettingsViewTest, RowsShowTheirNameOrHostAndAnIconOnlyForInstalledApps) {
  SettingsCopy copy;
  // Only Game is installed. Gone gets a rule below but no application, which is the case without
  // an icon.
  copy.desktop.install("com.example.Game", "Game");
  RuleSet rules = RuleSet::fresh();
  rules.addSite("youtube.com");
  rules.addApp("com.example.Game", "Game");
  rules.addApp("com.example.Gone", "Gone");
  copy.rules(rules);
  copy.start();
  copy.show();
  const auto images = withRole(copy, "image");
  // One image in the whole window, so neither Gone nor youtube.com has a placeholder picture.
  ASSERT_EQ(images.size(), 1U);
  EXPECT_EQ(images[0].frame.size, (Size{16, 16}));
  for (const char* name : {"youtube.com", "Game", "Gone"}) {
    SCOPED_TRACE(name);
    const auto row = copy.find(name, "row");
    ASSERT_TRUE(row);
    // Compares two truth values: Game's row must contain the icon, and the other two rows must
    // not.
    EXPECT_EQ(contains(row->frame, images[0].frame), std::string(name) == "Game");
    const auto title = copy.find(name, "text");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->font, ui::Font::body);
    if (std::string(name) == "Game") {
      // The name starts one column after the icon's right edge.
      EXPECT_EQ(title->frame.minX(), images[0].frame.maxX() + ui::pointsPerColumn);
    } else {
      EXPECT_EQ(title->frame.minX(), row->frame.minX()) << "no gap where no icon is";
    }
  }
  // The lambda is called at once. It collects the status texts by their exact label, and the three
  // rules must give three of them.
  const auto statuses = [&] {
    std::vector<Element> out;
    for (auto& e : withRole(copy, "text")) {
      if (e.label == "In color: 0 of 3 opens this hour") out.push_back(std::move(e));
    }
    return out;
  }();
  ASSERT_EQ(statuses.size(), 3U);
  for (const auto& s : statuses) {
    EXPECT_EQ(s.font, ui::Font::caption);
    EXPECT_EQ(s.style, ui::ForegroundStyle::secondary);
  }
  // Each app was looked up once, whatever the redraws.
  copy.onMainThread([&] { copy.controller->read(); });
  // Two entries for the two app rules and none for youtube.com. Gone has an entry that holds no
  // icon, so a lookup without result is remembered too.
  EXPECT_EQ(copy.model().appIcons().icons().size(), 2U);
  EXPECT_TRUE(copy.model().appIcons().icons().at("com.example.Game"));
  EXPECT_FALSE(copy.model().appIcons().icons().at("com.example.Gone"));
}

TEST(SettingsViewTest, AStatusLongerThanTwoLinesEndsCutInItsSecondLine) {
  SettingsCopy copy;
  RuleSet rules = RuleSet::fresh();
  rules.addSite("example.org");
  // Takes the rule off the shared defaults, so that the status describes the trigger set on the
  // next line.
  rules.sites.back().usesNewSiteDefaults = false;
  rules.sites.back().settings.trigger = GrayTrigger::afterLimit(20, 30, CountPeriod::session);
  copy.rules(rules);
  copy.start();
  copy.show();
  // The two limits appear in the order of afterLimit's arguments, 20 minutes and 30 opens, and the
  // session period gives the closing words. The element's label holds the whole text even though
  // the drawing cuts it.
  const std::string status = "In color: 0 of 20 minutes and 0 of 30 opens this browsing session";
  std::optional<Element> text;
  // Limited to the sidebar, so a text in the detail pane cannot be taken for the row's status.
  for (auto& e : inSidebar(copy, "text")) {
    if (e.label == status) text = e;
  }
  ASSERT_TRUE(text);
  EXPECT_EQ(text->frame.size.height, 2 * ui::pointsPerRow);
  // The sidebar's part of the window's lines: from the border to the divider.
  const auto shown = lines(copy);
  const auto sidebarLine = [&](double y) {
    // The 1 skips the top border: a y of 3 rows is entry 4. at() throws if the row lies outside
    // the window.
    const std::string& line = shown.at(1 + static_cast<std::size_t>(y / ui::pointsPerRow));
    const std::string border = "\u2502";
    // Positions are in bytes, and the border character takes 3 in UTF-8. The search starts after
    // the first border, so it finds the divider: with the divider at byte 30 the result is the 27
    // bytes from byte 3 on.
    return line.substr(border.size(), line.find(border, border.size()) - border.size());
  };
  EXPECT_NE(sidebarLine(text->frame.minY()).find("In color: 0 of 20"), std::string::npos);
  const std::string second = sidebarLine(text->frame.minY() + ui::pointsPerRow);
  EXPECT_NE(second.find("\u2026"), std::string::npos) << second;
  // The end of the status is missing from the second line, and the row under the text must not
  // hold it either, so there is no third line.
  EXPECT_EQ(second.find("session"), std::string::npos) << second;
  EXPECT_EQ(sidebarLine(text->frame.maxY()).find("session"), std::string::npos);
}

// At the window's first size: the add box's row has no room for the whole prompt beside "Add",
// and gives up its beginning so the example its messages name shows; a stay choice too long
// for its row wraps under itself instead of being cut.
TEST(SettingsViewTest, TextsShowWholeWhereTheyWrapAndTheExampleWhereTheyCannot) {
  RuleSet rules;
  // Makes the number of minutes the chosen stay option, which is the long one looked for below.
  rules.newSiteDefaults.stayGray = StayGray::forMinutes(5);
  SettingsCopy copy;
  copy.rules(rules);
  copy.start();
  // The page is set before the first show, so the window opens on the defaults.
  copy.onMainThread([&] { copy.model().page = Page::newSites(); });
  copy.show();
  const std::string shown = copy.driver->text(copy.title());
  // The prompt's end, the field's closing bracket and the button stand side by side in one row.
  EXPECT_NE(shown.find("like youtube.com] [ Add ]"), std::string::npos) << shown;
  const auto shownLines = lines(copy);
  // The filled mark belongs to the chosen option, so this finds the line where its text begins.
  const auto first = std::ranges::find_if(
      shownLines, [](const std::string& l) { return l.find("(•) For a number") != l.npos; });
  ASSERT_NE(first, shownLines.end()) << shown;
  // Both assertions come before `first` and the line after it are dereferenced.
  ASSERT_NE(first + 1, shownLines.end());
  EXPECT_EQ((*first + *(first + 1)).find("\u2026"), std::string::npos) << shown;
  EXPECT_NE(first->find("rest of that"), std::string::npos) << shown;
  // The last word stands in the next line behind spaces, so it has wrapped and is indented.
  EXPECT_NE((first + 1)->find("     visit"), std::string::npos) << shown;
}

// Choosing a row sets the page; setting the page moves the highlight.
TEST(SettingsViewTest, TheListSelectionAndThePageFollowEachOther) {
  SettingsCopy copy;
  copy.rules(SettingsCopy::grayRightAway);
  copy.start();
  copy.show();
  // Returns all checked rows, so comparing with a single label also proves that the previous row
  // lost its highlight.
  const auto selected = [&] {
    std::vector<std::string> out;
    for (const auto& e : withRole(copy, "row")) {
      if (e.checked) out.push_back(e.label);
    }
    return out;
  };
  // No page was chosen or stored, so the first rule's page is open.
  EXPECT_EQ(selected(), std::vector<std::string>{"youtube.com"});
  const struct {
    const char* row;
    Page page;
  } rows[] = {{"Days off", Page::daysOff()},
              {"Last 7 days", Page::stats()},
              {"Defaults for new sites", Page::newSites()},
              {"Game", Page::site(copy.rule("app:com.example.Game")->id)}};
  for (const auto& r : rows) {
    copy.driver->selectRow(copy.title(), r.row);
    EXPECT_EQ(*copy.model().page, r.page);
    EXPECT_EQ(selected(), std::vector<std::string>{r.row});
  }

  // The other direction: the model adds the site with no click, and the list has to move its
  // highlight to the new row.
  copy.onMainThread([&] {
    copy.model().newHost = "example.com";
    copy.model().addTypedSite();
  });
  EXPECT_EQ(selected(), std::vector<std::string>{"example.com"});
  // No page is a valid state: no row is checked, the list's value is empty and the detail pane
  // invites the user to add a website.
  copy.onMainThread([&] { copy.model().page = std::nullopt; });
  EXPECT_TRUE(selected().empty());
  EXPECT_TRUE(copy.find("Add a website", "text")) << "the empty-list page";
  EXPECT_EQ(withRole(copy, "list").at(0).value, "");
  // A row value that stands for no page gives nullopt and does not fall back to some page.
  EXPECT_EQ(SettingsSidebar::page("no page"), std::nullopt);
}

// With a rules file that could not be read, nothing can be added from the box: its controls
// are disabled and ignore clicks and Return. The list still chooses pages, and the detail pane
// is usable only on the statistics page.
TEST(SettingsViewTest, UnderARulesProblemTheAddBoxIsInertWhileTheListStillSelects) {
  SettingsCopy copy;
  copy.rules("Rules/not-json.json");
  // Kept to compare at the end: the unreadable file must stay as it is, byte for byte.
  const std::string bytes = copy.desktop.files().readFile("/data/rules.json");
  // A site and an app to offer, so that both offers are in the box and can be checked as disabled.
  copy.browser(chrome, Permission::allowed, "https://example.org/");
  copy.app("com.example.Editor", "Editor");
  copy.start();
  copy.show();
  const auto box = addBox(copy);
  EXPECT_EQ(labels(box),
            (std::vector<std::string>{"Add example.org", "Add Editor", AddBox::placeholder(), "Add",
                                      "Add an app\u2026"}));
  for (const auto& e : box) EXPECT_FALSE(e.enabled) << e.label;

  copy.driver->press(copy.title(), "Add example.org");
  copy.driver->press(copy.title(), "Add Editor");
  copy.driver->press(copy.title(), "Add an app\u2026");  // no open panel opens
  // Set through the model, because the field is disabled. With a valid host in it, blank text is
  // no longer a reason for "Add" to be disabled, so only the rules problem can hold it back.
  copy.onMainThread([&] { copy.model().newHost = "example.com"; });
  copy.driver->press(copy.title(), "Add", "button");
  copy.driver->submit(copy.title(), AddBox::placeholder());
  EXPECT_TRUE(copy.controller->rules().sites.empty());
  // Return with a valid host is ignored altogether: no rule is added and no message appears.
  EXPECT_EQ(*copy.model().addMessage, std::nullopt);
  EXPECT_EQ(copy.desktop.files().readFile("/data/rules.json"), bytes);

  // Also false when the detail node is missing, so a true result proves that the pane exists.
  const auto detailEnabled = [&] {
    const auto* detail = copy.window().contentView().node("/#detail");
    return detail && !detail->environment.disabled;
  };
  EXPECT_FALSE(detailEnabled()) << "no page";
  // The statistics row stands between two disabled pages, so the pane has to be enabled and then
  // disabled again as the page changes.
  for (const auto& [row, enabled] : {std::pair{"Days off", false}, std::pair{"Last 7 days", true},
                                     std::pair{"Defaults for new sites", false}}) {
    copy.driver->selectRow(copy.title(), row);
    EXPECT_TRUE(copy.find(row, "row")->checked) << row;
    copy.find(row, "row");
    EXPECT_EQ(detailEnabled(), enabled) << row;
  }
  // The last row chosen in the loop is still the page, although its pane is disabled.
  EXPECT_EQ(*copy.model().page, Page::newSites());
}

}  // namespace
}  // namespace palewick
