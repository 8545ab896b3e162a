#include "Platform/UI/Layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Platform/UI/TextRenderer.h"

namespace palewick::ui {
namespace {

// Draws `view` laid out in a content of `columns` by `rows` cells.
std::string rendered(const View& view, int columns, int rows, RenderState state = {}) {
  Layout layout;
  const LayoutNode root = layout.place(view, {columns * pointsPerColumn, rows * pointsPerRow});
  CellGrid grid(columns, rows);
  TextRenderer::draw(root, grid, 0, 0, state);
  return grid.text();
}

struct Case {
  const char* name;
  std::function<View()> view;
  int columns, rows;
  const char* expected;
};

const Case cases[] = {
    {"wraps at the width given", [] { return text("The quick brown fox jumps"); }, 10, 3,
     "The quick\nbrown fox\njumps\n"},
    {"a word longer than the width breaks", [] { return text("abcdefghij"); }, 4, 3,
     "abcd\nefgh\nij\n"},
    {"line feeds break lines", [] { return text("one\ntwo"); }, 10, 2, "one\ntwo\n"},
    {"one line cut at the tail", [] { return text("abcdefghijkl").lineLimit(1); }, 8, 1,
     "abcdefg…\n"},
    {"one line cut in the middle",
     [] { return text("abcdefghijkl").lineLimit(1).truncationMode(TruncationMode::middle); }, 8, 1,
     "abcd…jkl\n"},
    {"second line of two ends the text",
     [] { return text("one two three four five six").lineLimit(2); }, 9, 2, "one two\nthree fo…\n"},
    {"a text taller than the height given is cut", [] { return text("aa bb cc dd"); }, 5, 1,
     "aa b…\n"},
    {"wide characters take two cells", [] { return text("日本語のテキスト"); }, 6, 3,
     "日本語\nのテキ\nスト\n"},
    {"a wide character never splits at the edge", [] { return text("a日本"); }, 4, 2, "a日\n本\n"},
    {"combining marks take no cell", [] { return text("e\u0301e\u0301x|"); }, 4, 1,
     "e\u0301e\u0301x|\n"},
    {"a spacing mark takes a cell of its own", [] { return text("कि|"); }, 2, 2, "कि\n|\n"},
    {"control characters show as pictures", [] { return text("a\x1b[1mb\x7f"); }, 10, 1,
     "a\u241b[1mb\u2421\n"},
    {"fixed frame centres its content", [] { return text("Hi").frame(48, 32); }, 10, 3,
     "  Hi\n\n\n"},
    {"flexible frame fills and aligns",
     [] {
       return text("Hi").frame(
           Frame{.maxWidth = infinity,
                 .alignment = {HorizontalAlignment::trailing, VerticalAlignment::center}});
     },
     10, 1, "        Hi\n"},
    {"minimum width keeps a column wide",
     [] {
       return hstack(VerticalAlignment::center, 0,
                     {text("1").frame(Frame{
                          .minWidth = 32,
                          .alignment = {HorizontalAlignment::trailing, VerticalAlignment::center}}),
                      text("|")});
     },
     10, 1, "   1|\n"},
    {"spacer pushes apart",
     [] {
       return hstack(VerticalAlignment::center, 0, {text("A"), spacer(), text("B")});
     },
     10, 1, "A        B\n"},
    {"flexible space gives way before a control's title",
     [] {
       return hstack(VerticalAlignment::center, std::nullopt,
                     {text("Not allowed"), spacer(), button("Open System Settings", {})});
     },
     38, 1, "Not allowed   [ Open System Settings ]\n"},
    {"a radio choice wraps beside its button",
     [] {
       return picker("Stay", Binding<std::int64_t>::constant(1), {"Short", "A longer choice here"})
           .pickerStyle(PickerStyle::radioGroup)
           .labelsHidden();
     },
     14, 4, "( ) Short\n(•) A longer\n    choice\n    here\n"},
    {"stack spacing in rows",
     [] {
       return vstack(HorizontalAlignment::leading, 16, {text("A"), text("B")});
     },
     4, 3, "A\n\nB\n"},
    {"stack centres its children",
     [] {
       return vstack(HorizontalAlignment::center, 0, {text("A"), text("BBB")});
     },
     3, 2, " A\nBBB\n"},
    {"stack shares the width among texts",
     [] {
       return hstack(VerticalAlignment::top, 8, {text("aaaa bbbb"), text("cc dd")});
     },
     9, 2, "aaaa cc\nbbbb dd\n"},
    {"padding in cells", [] { return text("A").padding(16); }, 4, 3, "\n  A\n\n"},
    {"centred lines",
     [] {
       return text("ab cdef")
           .multilineTextAlignment(HorizontalAlignment::center)
           .frame(Frame{.maxWidth = infinity});
     },
     4, 2, " ab\ncdef\n"},
    {"controls in a row",
     [] {
       return hstack(VerticalAlignment::center, 8,
                     {toggle("Opens", Binding<bool>::constant(true)), button("Add", {})});
     },
     20, 1, "[x] Opens [ Add ]\n"},
    {"radio group and stepper",
     [] {
       return vstack(HorizontalAlignment::leading, 0,
                     {picker("Turn", Binding<std::int64_t>::constant(1), {"Now", "Later"})
                          .pickerStyle(PickerStyle::radioGroup),
                      stepper("3 opens", Binding<std::int64_t>::constant(3), 1, 50)});
     },
     16, 3, "Turn ( ) Now\n     (•) Later\n3 opens [-|+]\n"},
    {"grouped form with a section",
     [] {
       return form({section("Add a day off",
                            {textField("Name", Binding<std::string>::constant(""), "Christmas"),
                             labeled("Rule", "Uses defaults")})});
     },
     30, 5,
     "  Add a day off\n ┌──────────────────────────┐\n │ Name [Christmas        ] │\n │ Rule       "
     "Uses defaults │\n └──────────────────────────┘\n"},
};

TEST(LayoutTest, RendersEachCase) {
  for (const Case& c : cases) {
    EXPECT_EQ(rendered(c.view(), c.columns, c.rows), c.expected) << c.name;
  }
}

TEST(LayoutTest, ScrollViewShowsItsContentFromTheOffset) {
  const View view = scrollView(vstack(HorizontalAlignment::leading, 0,
                                      {text("1"), text("2"), text("3"), text("4")}))
                        .id("scroll");
  std::map<std::string, double> offsets{{"/#scroll", 2 * pointsPerRow}};
  Layout layout(&offsets);
  const LayoutNode root = layout.place(view, {4 * pointsPerColumn, 2 * pointsPerRow});
  EXPECT_EQ(root.contentHeight, 4 * pointsPerRow);
  CellGrid grid(4, 2);
  TextRenderer::draw(root, grid, 0, 0, {});
  EXPECT_EQ(grid.text(), " 3\n 4\n");  // narrower content is centred
}

// A long list places only the rows in view and a few beside them, but its content's height
// counts every row, so it scrolls to the last.
TEST(LayoutTest, ALongListPlacesTheRowsInViewAndMeasuresTheRest) {
  std::vector<View> rows;
  for (int i = 0; i < 100; ++i)
    rows.push_back(text("row " + std::to_string(i)).tag(std::to_string(i)));
  const View view = list(Binding<std::optional<std::string>>::constant(std::nullopt),
                         {section("", std::move(rows))})
                        .id("list");
  const auto placed = [](const LayoutNode& root) {
    std::vector<std::string> out;
    for (const auto& row : root.children.at(0).children) out.push_back(row.view->text);
    return out;
  };
  std::map<std::string, double> offsets{{"/#list", 200 * pointsPerRow}};
  Layout layout(&offsets);
  const LayoutNode root = layout.place(view, {12 * pointsPerColumn, 5 * pointsPerRow});
  EXPECT_EQ(root.contentHeight, 100 * pointsPerRow);
  EXPECT_EQ(root.scrollOffset, 95 * pointsPerRow) << "the last row at the bottom";
  const auto shown = placed(root);
  EXPECT_LT(shown.size(), 20U);
  EXPECT_NE(std::ranges::find(shown, "row 99"), shown.end());
  EXPECT_NE(std::ranges::find(shown, "row 95"), shown.end());
  EXPECT_EQ(std::ranges::find(shown, "row 0"), shown.end());
  CellGrid grid(12, 5);
  TextRenderer::draw(root, grid, 0, 0, {});
  const std::string shownText = grid.text();
  EXPECT_EQ(shownText.find(" row 95"), 0U) << shownText;
  EXPECT_NE(shownText.find(" row 99"), std::string::npos) << shownText;
}

// A focused list shows its focus on its selected row, or on its first row when none is.
TEST(LayoutTest, AFocusedListWithoutASelectionShowsItsFocusOnItsFirstRow) {
  for (const std::optional<std::string>& selected :
       {std::optional<std::string>(), std::optional<std::string>("b")}) {
    const View view = list(Binding<std::optional<std::string>>::constant(selected),
                           {section("", {text("a").tag("a"), text("b").tag("b")})})
                          .id("list");
    Layout layout;
    const LayoutNode root = layout.place(view, {6 * pointsPerColumn, 2 * pointsPerRow});
    CellGrid grid(6, 2);
    RenderState state;
    state.focusedKey = "/#list";
    TextRenderer::draw(root, grid, 0, 0, state);
    const int focusedRow = selected ? 1 : 0;
    EXPECT_TRUE(grid.at(1, focusedRow).attributes.focused) << selected.value_or("none");
    EXPECT_FALSE(grid.at(1, 1 - focusedRow).attributes.focused) << selected.value_or("none");
  }
}

// Texts keep their lines from one layout to the next: a tree built anew lays out no text again.
TEST(LayoutTest, TheLineCacheLaysEachTextOutOncePerWidth) {
  const auto tree = [] {
    return vstack(HorizontalAlignment::leading, 0,
                  {text("one two three"), text("four five"), text("one two three")});
  };
  LineCache lines;
  {
    Layout layout(nullptr, &lines);
    layout.place(tree(), {6 * pointsPerColumn, 8 * pointsPerRow});
  }
  const auto first = lines.laidOut();
  EXPECT_GT(first, 0);
  {
    Layout layout(nullptr, &lines);
    layout.place(tree(), {6 * pointsPerColumn, 8 * pointsPerRow});
  }
  EXPECT_EQ(lines.laidOut(), first);
  {
    Layout layout(nullptr, &lines);
    layout.place(tree(), {9 * pointsPerColumn, 8 * pointsPerRow});
  }
  EXPECT_GT(lines.laidOut(), first) << "another width";
}

TEST(LayoutTest, FixedVerticalSizeNeverCutsAText) {
  // A text offered less height than it needs keeps all its lines under a fixed vertical size.
  const View view =
      vstack(HorizontalAlignment::leading, 0, {text("aa bb cc")}).fixedSize(false, true);
  Layout layout;
  EXPECT_EQ(layout.sizeThatFits(view, {2 * pointsPerColumn, pointsPerRow}).height,
            3 * pointsPerRow);
}

TEST(LayoutTest, DisabledStateAndStylesBecomeCellAttributes) {
  const View view =
      vstack(HorizontalAlignment::leading, 0,
             {text("T").font(Font::headline), text("s").foregroundStyle(ForegroundStyle::secondary),
              button("B", {}).buttonStyle(ButtonStyle::borderedProminent)})
          .disabled(true);
  Layout layout;
  const LayoutNode root = layout.place(view, {8 * pointsPerColumn, 3 * pointsPerRow});
  CellGrid grid(8, 3);
  TextRenderer::draw(root, grid, 0, 0, {});
  EXPECT_TRUE(grid.at(0, 0).attributes.bold);
  EXPECT_EQ(grid.at(0, 0).attributes.font, Font::headline);
  EXPECT_EQ(grid.at(0, 1).attributes.foreground, ForegroundStyle::secondary);
  EXPECT_TRUE(grid.at(0, 2).attributes.reverse);
  for (int y = 0; y < 3; ++y) EXPECT_TRUE(grid.at(0, y).attributes.disabled);
}

TEST(LayoutTest, WindowFrameAndTitleBar) {
  Layout layout;
  const Size size{12 * pointsPerColumn, pointsPerRow};
  const View hello = text("Hello");
  const LayoutNode root = layout.place(hello, size);
  const CellGrid grid =
      TextRenderer::window({"Ti\ntle long", true, true, false, true}, root, size, {});
  EXPECT_EQ(grid.text(), "┌[x][+]Ti␊tl…┐\n│Hello       │\n└────────────┘\n");
  EXPECT_TRUE(grid.at(4, 0).attributes.disabled);  // the zoom button
}

}  // namespace
}  // namespace palewick::ui
