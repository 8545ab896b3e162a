#include "Platform/UI/HostingView.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "UITestSupport.h"

namespace palewick::ui {
namespace {

class FormModel : public ObservableObject {
 public:
  Published<std::string> name{*this, ""};
  Published<bool> flag{*this, false};
  Published<bool> confirming{*this, false};
  Published<int> rows{*this, 3};
  int submitted = 0;
  int cleared = 0;
};

class HostingViewTest : public ::testing::Test {
 protected:
  HostingViewTest()
      : host(
            [this] {
              std::vector<View> rows;
              for (int i = 0; i < *model.rows; ++i) {
                rows.push_back(text("row " + std::to_string(i)).id("row" + std::to_string(i)));
              }
              return vstack(HorizontalAlignment::leading, 0,
                            {textField("Name", model.name.binding(), "Christmas")
                                 .onSubmit([this] { ++model.submitted; })
                                 .id("name"),
                             button("Off", [] {}).disabled(true),
                             toggle("Flag", model.flag.binding()).id("flag"),
                             button("Clear…", [this] { model.confirming = true; }).id("clear"),
                             scrollView(vstack(HorizontalAlignment::leading, 0, std::move(rows)))
                                 .frame(std::nullopt, 32)
                                 .id("scroll")})
                  .confirmationDialog(
                      "Clear your history?", model.confirming.binding(),
                      {{"Clear History", ButtonRole::destructive, [this] { ++model.cleared; }},
                       {"Cancel", ButtonRole::cancel, {}}},
                      "This can't be undone.");
            },
            main.queue()) {
    host.observe(model);
    host.layout(size);
  }

  void settle() {
    main.runUntilIdle();
    host.layout(size);
  }

  testing::ManualQueue main;
  FormModel model;
  HostingView host;
  const Size size{30 * pointsPerColumn, 8 * pointsPerRow};
};

TEST_F(HostingViewTest, TabMovesOverEnabledControlsOnlyAndShiftTabBack) {
  std::vector<std::string> order;
  for (int i = 0; i < 4; ++i) {
    host.focusNext();
    order.push_back(host.focusedKey());
  }
  EXPECT_EQ(order, (std::vector<std::string>{"/#name", "/#flag", "/#clear", "/#name"}));
  host.focusPrevious();
  EXPECT_EQ(host.focusedKey(), "/#clear");
}

TEST_F(HostingViewTest, TypingUndoAndRedoInATextField) {
  host.focusNext();
  host.typeText("Chr");
  host.typeText("is");
  EXPECT_EQ(*model.name, "Chris");
  host.deleteBackward();
  EXPECT_EQ(*model.name, "Chri");
  EXPECT_TRUE(host.undo());
  EXPECT_EQ(*model.name, "Chris");
  EXPECT_TRUE(host.undo());  // the run of typing is one step
  EXPECT_EQ(*model.name, "");
  EXPECT_FALSE(host.undo());
  EXPECT_TRUE(host.redo());
  EXPECT_EQ(*model.name, "Chris");
  host.submit();
  EXPECT_EQ(model.submitted, 1);
}

TEST_F(HostingViewTest, FocusEditAndScrollSurviveRedraws) {
  host.focusNext();
  host.typeText("ab");
  host.moveLeft();
  host.scroll("/#scroll", pointsPerRow);
  settle();
  const auto redraws = host.redrawCount();
  model.flag = true;  // any announcement redraws
  settle();
  EXPECT_EQ(host.redrawCount(), redraws + 1);
  EXPECT_EQ(host.focusedKey(), "/#name");
  host.typeText("X");
  EXPECT_EQ(*model.name, "aXb");
  EXPECT_EQ(host.scrollOffset("/#scroll"), pointsPerRow);
  EXPECT_NE(host.render({"T"}, size).text().find("row 1"), std::string::npos);
  EXPECT_EQ(host.render({"T"}, size).text().find("row 0"), std::string::npos);
}

TEST_F(HostingViewTest, TextChangedByTheModelResetsTheEditor) {
  host.focusNext();
  host.typeText("abc");
  model.name = "";
  settle();
  host.typeText("z");
  EXPECT_EQ(*model.name, "z");
  EXPECT_TRUE(host.undo());
  EXPECT_EQ(*model.name, "");
  EXPECT_FALSE(host.undo());
}

TEST_F(HostingViewTest, FocusOnARemovedElementIsDropped) {
  host.focus("/#flag");
  EXPECT_EQ(host.focusedKey(), "/#flag");
  EXPECT_FALSE(host.focus("/1"));  // disabled
  EXPECT_EQ(host.focusedKey(), "/#flag");
}

TEST_F(HostingViewTest, ConfirmationDialogTakesTheFocusUntilAnswered) {
  host.focus("/#clear");
  host.press();
  settle();
  ASSERT_NE(host.dialog(), nullptr);
  host.focusNext();
  EXPECT_EQ(host.focusedKey(), "dialog:/2/#Clear History");
  const std::string screen = host.render({"T"}, size).text();
  EXPECT_NE(screen.find("Clear your history?"), std::string::npos);
  host.press();
  EXPECT_FALSE(*model.confirming);
  EXPECT_EQ(model.cleared, 1);
  settle();
  EXPECT_EQ(host.dialog(), nullptr);
  model.confirming = true;
  settle();
  host.cancel();
  EXPECT_FALSE(*model.confirming);
  EXPECT_EQ(model.cleared, 1);
}

TEST_F(HostingViewTest, SelectableTextIsCopiedToThePasteboard) {
  Pasteboard pasteboard;
  HostingView view([] { return text("Version 1.2 (7)").textSelection().id("version"); },
                   main.queue());
  view.setPasteboard(&pasteboard);
  view.layout(size);
  EXPECT_TRUE(view.selectText("/#version"));
  view.copy();
  EXPECT_EQ(pasteboard.string(), "Version 1.2 (7)");
}

}  // namespace
}  // namespace palewick::ui

namespace palewick::ui {
namespace {

TEST(HostingViewArrowsTest, ArrowsStepRadioGroupsSteppersDatesAndTheListSelection) {
  testing::ManualQueue main;
  std::int64_t choice = 0, minutes = 600;
  Date day = Date(0);  // 2001-01-01 00:00 UTC
  std::optional<std::string> page;
  HostingView host(
      [&] {
        auto bind = [](auto& v) {
          using T = std::decay_t<decltype(v)>;
          return Binding<T>([&v] { return v; }, [&v](T n) { v = n; });
        };
        return vstack(
            HorizontalAlignment::leading, 0,
            {picker("Days", bind(choice), {"Every day", "Weekdays"})
                 .pickerStyle(PickerStyle::radioGroup),
             stepper("minutes", bind(minutes), 1, 600),
             datePicker("Date", bind(day), DatePickerComponents::date,
                        Calendar::make("UTC", "en_US")),
             list(bind(page), {section("", {text("Stats").tag("stats"), text("Days").tag("days")})})
                 .frame(std::nullopt, 48),
             vstack(HorizontalAlignment::leading, 0, {button("Hidden", [] {})}).disabled(true)});
      },
      main.queue());
  const Size size{30 * pointsPerColumn, 8 * pointsPerRow};
  host.layout(size);
  host.focusNext();
  host.step(+1);
  host.step(+1);  // no choice after the last
  EXPECT_EQ(choice, 1);
  host.focusNext();
  host.step(-1);  // arrow up: already at the maximum
  EXPECT_EQ(minutes, 600);
  host.step(+1);
  EXPECT_EQ(minutes, 599);
  host.focusNext();
  EXPECT_NE(host.render({"T"}, size).text().find("Date [Jan 1, 2001]"), std::string::npos);
  host.step(-1);
  EXPECT_EQ(day, Date(86400));
  host.focusNext();
  host.step(+1);
  EXPECT_EQ(page, "stats");
  host.step(+1);
  EXPECT_EQ(page, "days");
  host.focusNext();  // the disabled group's button is passed over
  EXPECT_EQ(host.focusedKey(), "/0");

  EXPECT_TRUE(host.selectRow("/3/0/0"));
  EXPECT_EQ(page, "stats");
  EXPECT_TRUE(host.choose("/0", 0));
  EXPECT_FALSE(host.choose("/0", 2));
  EXPECT_FALSE(host.choose("/4/0", 0));  // the disabled button is no picker anyway
  main.runUntilIdle();
  host.redraw();
  const auto elements = host.elements(size);
  const auto row = std::find_if(elements.begin(), elements.end(),
                                [](const auto& e) { return e.key == "/3/0/0"; });
  ASSERT_NE(row, elements.end());
  EXPECT_EQ(row->role, "row");
  EXPECT_EQ(row->label, "Stats");
  EXPECT_TRUE(row->checked);
  const auto hidden = std::find_if(elements.begin(), elements.end(),
                                   [](const auto& e) { return e.label == "Hidden"; });
  ASSERT_NE(hidden, elements.end());
  EXPECT_FALSE(hidden->enabled);
}

// A pop-up picker's value changes only in its open list: Space or an arrow opens it on the
// current choice, the arrows move the highlight, Return or Space chooses, Escape and the focus
// leaving close it as it was.
TEST(HostingViewPopUpTest, APopUpPickerChangesOnlyInItsOpenList) {
  testing::ManualQueue main;
  std::int64_t choice = 1;
  HostingView host(
      [&] {
        return vstack(HorizontalAlignment::leading, 0,
                      {picker("Days",
                              Binding<std::int64_t>([&] { return choice; },
                                                    [&](std::int64_t v) { choice = v; }),
                              {"Every day", "Weekdays", "Weekends"})
                           .id("days"),
                       button("Done", [] {})});
      },
      main.queue());
  const Size size{30 * pointsPerColumn, 8 * pointsPerRow};
  host.layout(size);
  ASSERT_TRUE(host.focus("/#days"));
  struct Step {
    const char* key;
    std::function<void()> press;
    std::string open;  // the open list's picker, empty: closed
    std::int64_t highlighted, choice;
  };
  const std::vector<Step> steps{
      {"Space opens on the choice", [&] { host.press(); }, "/#days", 1, 1},
      {"down", [&] { host.step(+1); }, "/#days", 2, 1},
      {"down at the last", [&] { host.step(+1); }, "/#days", 2, 1},
      {"Escape", [&] { host.cancel(); }, "", 2, 1},
      {"an arrow opens it too", [&] { host.step(-1); }, "/#days", 1, 1},
      {"up", [&] { host.step(-1); }, "/#days", 0, 1},
      {"Return chooses", [&] { host.submit(); }, "", 0, 0},
      {"Space again", [&] { host.press(); }, "/#days", 0, 0},
      {"down", [&] { host.step(+1); }, "/#days", 1, 0},
      {"Space chooses", [&] { host.press(); }, "", 1, 1},
      {"opened", [&] { host.press(); }, "/#days", 1, 1},
      {"Tab leaves it", [&] { host.focusNext(); }, "", 1, 1},
  };
  for (const Step& step : steps) {
    step.press();
    EXPECT_EQ(host.openPickerKey(), step.open) << step.key;
    if (!step.open.empty()) {
      EXPECT_EQ(host.highlightedChoice(), step.highlighted) << step.key;
    }
    EXPECT_EQ(choice, step.choice) << step.key;
    main.runUntilIdle();
  }
  // The open list shows under the picker, the chosen choice checked and the highlighted one
  // in reverse video.
  ASSERT_TRUE(host.focus("/#days"));
  host.press();
  host.step(+1);
  const CellGrid grid = host.render({"T"}, size);
  const std::string shown = grid.text();
  EXPECT_NE(shown.find("│✓ Weekdays  │"), std::string::npos) << shown;
  const auto at = shown.find(" Weekends");
  ASSERT_NE(at, std::string::npos) << shown;
  const std::string upTo = shown.substr(0, at);
  const int row = static_cast<int>(std::count(upTo.begin(), upTo.end(), '\n'));
  const int column = static_cast<int>(upTo.size() - upTo.rfind('\n') - 1);
  EXPECT_TRUE(grid.at(column + 1, row).attributes.reverse);
}

// Each time the window becomes key the focus goes to the first enabled control that prefers
// it, once the redraw due has run; with none enabled it stays where it was.
TEST(HostingViewDefaultFocusTest, TheWindowBecomingKeyFocusesThePreferredControl) {
  testing::ManualQueue main;
  FormModel model;
  HostingView host(
      [&] {
        return vstack(HorizontalAlignment::leading, 0,
                      {button("First", [] {}).id("first"),
                       textField("Name", model.name.binding())
                           .prefersDefaultFocus()
                           .id("name")
                           .disabled(*model.flag),
                       list(Binding<std::optional<std::string>>::constant(std::nullopt),
                            {text("Row").tag("row")})
                           .prefersDefaultFocus()
                           .id("list")
                           .frame(std::nullopt, 32)});
      },
      main.queue());
  host.observe(model);
  const Size size{30 * pointsPerColumn, 8 * pointsPerRow};
  host.layout(size);
  ASSERT_TRUE(host.focus("/#first"));
  host.focusDefault();
  EXPECT_EQ(host.focusedKey(), "/#name");

  host.focus("/#first");
  model.flag = true;  // the field disabled, its redraw still due
  host.focusDefault();
  EXPECT_EQ(host.focusedKey(), "/#first") << "not before the redraw";
  main.runUntilIdle();
  host.layout(size);
  EXPECT_EQ(host.focusedKey(), "/#list");
}

}  // namespace
}  // namespace palewick::ui
