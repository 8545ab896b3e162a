#include "PalewickApp/AboutWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "PalewickApp/AboutView.h"
#include "Platform/Sim/SimDesktop.h"
#include "Platform/Sim/SimMainBundle.h"
#include "Platform/Sim/SimUI.h"
#include "Platform/Sim/SimUIDriver.h"
#include "Platform/UI/Layout.h"

namespace palewick {
namespace {

constexpr const char* title = "About Palewick";

class AboutWindowTest : public ::testing::Test {
 protected:
  AboutWindowTest() {
    desktop.windowServer().addScreen({0, 0, 1440, 900});
    SimDesktop::Launch launch;
    launch.bundleIdentifier = "com.apple.Safari";
    launch.name = "Safari";
    browser = desktop.launch(launch);
  }

  std::vector<std::string> texts() {
    std::vector<std::string> list;
    for (const auto& e : driver.elements(title)) {
      if (e.role == "text" || e.role == "link") list.push_back(e.label);
    }
    return list;
  }

  SimDesktop desktop;
  std::shared_ptr<SimProcess> browser;
  SimClient& client = desktop.addClient();
  SimApplication& app = SimUI::of(desktop).application(client);
  SimUIDriver driver{desktop, app};
  SimMainBundle bundle;
  AboutWindow about{app, bundle};
};

TEST_F(AboutWindowTest, TwoShowsMakeOneWindowInFrontWhileAnotherAppIsActive) {
  EXPECT_EQ(about.window(), nullptr);
  about.show();
  driver.idle();
  auto* first = about.window().get();
  ASSERT_NE(first, nullptr);
  // The content takes the view's 460 by 620 points as the grid of cells has them.
  EXPECT_EQ(first->contentSize(), (Size{ui::Layout::snapWidth(460), ui::Layout::snapHeight(620)}));
  EXPECT_EQ(first->styleMask(), ui::StyleMask::titled | ui::StyleMask::closable);
  EXPECT_FALSE(first->isReleasedWhenClosed());
  EXPECT_FALSE(first->hasZoomButton());
  const Point centred = first->frame().origin;
  EXPECT_EQ(centred, (Point{480, 128}));
  EXPECT_TRUE(app.isActive());
  EXPECT_EQ(app.keyWindow(), first);

  // The user moves it, closes it, and works in the browser, whose window lies over the spot.
  ASSERT_TRUE(driver.move(title, {200, 96}));
  ASSERT_TRUE(driver.close(title));
  desktop.activate(browser->processIdentifier());
  const auto browserWindow = desktop.windowServer().open(
      {.ownerPID = browser->processIdentifier(), .bounds = {0, 0, 1440, 900}});
  driver.idle();
  EXPECT_FALSE(first->occlusionState().visible);

  about.show();
  driver.idle();
  EXPECT_EQ(about.window().get(), first);
  EXPECT_EQ(desktop.windowServer().windowsOf(client.pid()).size(), 1u);
  EXPECT_EQ(first->frame().origin, (Point{200, 96})) << "centred only when made";
  EXPECT_TRUE(app.isActive());
  const auto number = *static_cast<SimWindow*>(first)->number();
  EXPECT_EQ(desktop.windowServer().windows().front().number, number);
  EXPECT_TRUE(first->occlusionState().visible);
  (void)browserWindow;
}

TEST_F(AboutWindowTest, TheVersionLineFollowsTheBundle) {
  struct Case {
    std::optional<plist::Dictionary> info;
    std::string line;
  };
  const Case cases[] = {
      {plist::Dictionary{{"CFBundleShortVersionString", plist::Value{std::string("2.3")}},
                         {"CFBundleVersion", plist::Value{std::string("41")}}},
       "Version 2.3 (41)"},
      {plist::Dictionary{{"CFBundleShortVersionString", plist::Value{std::string("2.3")}}},
       "Version 2.3 (1)"},
      {plist::Dictionary{{"CFBundleShortVersionString", plist::Value{std::string("2.3")}},
                         {"CFBundleVersion", plist::Value{std::int64_t{41}}}},
       "Version 2.3 (1)"},
      {plist::Dictionary{{"CFBundleShortVersionString", plist::Value{std::int64_t{2}}}},
       "Development build"},
      {plist::Dictionary{}, "Development build"},
      {std::nullopt, "Development build"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    SimMainBundle caseBundle;
    caseBundle.setInfoDictionary(c.info);
    const auto tree = AboutView(caseBundle).body();
    ui::HostingView view([&] { return AboutView(caseBundle).body(); }, {});
    const auto elements = view.elements({460, 620});
    const auto selectable =
        std::ranges::find_if(elements, [](const auto& e) { return e.selectable; });
    ASSERT_NE(selectable, elements.end());
    EXPECT_EQ(selectable->label, c.line);
    EXPECT_EQ(selectable->font, ui::Font::caption);
    EXPECT_EQ(selectable->style, ui::ForegroundStyle::secondary);
    EXPECT_EQ(std::ranges::count_if(elements, [](const auto& e) { return e.selectable; }), 1);
    (void)tree;
  }
}

TEST_F(AboutWindowTest, TheTitleBlockAndTheSourcesAreListedInOrder) {
  about.show();
  const auto shown = texts();
  ASSERT_GE(shown.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + 3),
            (std::vector<std::string>{"Palewick", "Bring back your focus.", "Version 1.0 (1)"}));
  std::vector<std::string> notes;
  for (const auto& source : AboutView::sources()) notes.push_back(source.note);
  EXPECT_EQ(notes, (std::vector<std::string>{
                       "Color is one of the features that guide attention",
                       "Randomized field experiment: grayscale cut screen time at once",
                       "About 38 minutes a day less",
                       "133 students: less screen time and anxiety in grayscale",
                       "About 20 minutes a day less"}));
  // Each source shows as its link over its note; the labels are unique.
  std::set<std::string> labels;
  for (const auto& source : AboutView::sources()) {
    labels.insert(source.id);
    const auto at = std::ranges::find(shown, source.id);
    ASSERT_NE(at, shown.end()) << source.id;
    ASSERT_NE(at + 1, shown.end());
    EXPECT_EQ(*(at + 1), source.note);
  }
  EXPECT_EQ(labels.size(), AboutView::sources().size());
  const auto why = std::ranges::find_if(
      shown, [](const std::string& t) { return t.starts_with("Color pulls your attention ("); });
  ASSERT_NE(why, shown.end());
  EXPECT_NE(why->find("(" + AboutView::sources()[0].id + ")"), std::string::npos);
  EXPECT_NE(why->find("(for example, " + AboutView::sources()[1].id + ")."), std::string::npos);
}

TEST(AboutViewTest, ARowWhoseLinkDoesNotParseIsDropped) {
  const AboutView::Row rows[] = {
      {"A, 2001", "one", "https://example.org/a"},
      {"B, 2002", "two", "not a link"},
      {"C, 2003", "three", ""},
      {"D, 2004", "four", "https://example.org/d"},
  };
  const auto sources = AboutView::sourcesFrom(rows);
  ASSERT_EQ(sources.size(), 2u);
  EXPECT_EQ(sources[0], (AboutView::Source{"A, 2001", "one", "https://example.org/a"}));
  EXPECT_EQ(sources[1].id, "D, 2004");
  EXPECT_EQ(AboutView::sources().size(), 5u) << "every link of the table is an address";
  EXPECT_EQ(&AboutView::sources(), &AboutView::sources()) << "built once";
}

TEST_F(AboutWindowTest, TheContentWrapsToTheFrameAndScrollsToItsEnd) {
  about.show();
  const auto elements = driver.elements(title);
  const double width = about.window()->contentSize().width;
  double bottom = 0;
  for (const auto& e : elements) {
    if (e.role != "text" && e.role != "link") continue;
    EXPECT_GE(e.frame.minX(), 24) << e.label;
    EXPECT_LE(e.frame.maxX(), width - 24) << e.label;
    const auto* node = about.window()->contentView().node(e.key);
    ASSERT_NE(node, nullptr);
    ASSERT_FALSE(node->lines.empty());
    const auto& end = node->lines.back().graphemes;
    EXPECT_FALSE(!end.empty() && end.back().text == "…") << "cut off: " << e.label;
    bottom = std::max(bottom, e.frame.maxY());
  }
  EXPECT_GT(bottom, 620) << "taller than the frame";
  const auto intro = std::ranges::find_if(
      elements, [](const auto& e) { return e.label.starts_with("Palewick turns the websites"); });
  ASSERT_NE(intro, elements.end());
  EXPECT_GT(intro->frame.height(), 16) << "wrapped over several lines";

  const std::string last = AboutView::sources().back().note;
  EXPECT_EQ(driver.text(title).find(last), std::string::npos) << "below the frame at first";
  driver.scroll(title, 10000);
  EXPECT_GT(driver.scrollOffset(title), 0);
  const std::string screen = driver.text(title);
  EXPECT_NE(screen.find(last), std::string::npos) << screen;
  EXPECT_EQ(screen.find("Bring back your focus."), std::string::npos);
}

TEST_F(AboutWindowTest, ALinkOpensItsAddressThroughTheWorkspace) {
  about.show();
  const auto& source = AboutView::sources()[2];
  driver.press(title, source.id, "link");
  ASSERT_EQ(desktop.workspace().opened().size(), 1u);
  EXPECT_EQ(desktop.workspace().opened()[0], source.url);
}

TEST_F(AboutWindowTest, TheVersionLineIsSelectedAndCopied) {
  about.show();
  EXPECT_EQ(driver.copyText(title, "Palewick"), std::nullopt) << "the name is not selectable";
  EXPECT_EQ(driver.copyText(title, "Version 1.0 (1)"), "Version 1.0 (1)");
  EXPECT_EQ(SimUI::of(desktop).pasteboard().string(), "Version 1.0 (1)");
}

}  // namespace
}  // namespace palewick
