#include "PalewickOverlay/WindowList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Sim/SimWindowServer.h"
#include "Support/WindowPrinting.h"

namespace palewick {
namespace {

constexpr std::int32_t browserPID = 501;
constexpr std::int32_t otherPID = 502;
constexpr std::int32_t ownPID = 77;

using Spec = SimWindowServer::WindowSpec;

plist::Value text(const char* value) { return plist::Value{std::string(value)}; }
plist::Value integer(std::int64_t value) { return plist::Value{value}; }
plist::Value floating(double value) { return plist::Value{value}; }
plist::Value boundsWithout(const char* key) {
  plist::Dictionary bounds = dictionaryFromRect(Rect(0, 0, 100, 100));
  bounds.erase(key);
  return plist::Value{bounds};
}
plist::Value boundsWith(const char* key, plist::Value value) {
  plist::Dictionary bounds = dictionaryFromRect(Rect(0, 0, 100, 100));
  bounds.insert_or_assign(key, std::move(value));
  return plist::Value{bounds};
}

std::vector<std::int64_t> numbers(const std::vector<StackedWindow>& stack) {
  std::vector<std::int64_t> result;
  for (const StackedWindow& window : stack) result.push_back(window.number);
  return result;
}

std::vector<std::int64_t> numbers(const std::vector<ForeignWindow>& windows) {
  std::vector<std::int64_t> result;
  for (const ForeignWindow& window : windows) result.push_back(window.number);
  return result;
}

class WindowListTest : public ::testing::Test {
 protected:
  WindowListTest() { server.addScreen(Rect(0, 0, 1512, 982)); }

  SimWindowServer::WindowNumber open(const Spec& spec) { return server.open(spec); }
  std::vector<std::int64_t> positions(std::vector<std::int64_t> asked) const {
    return WindowList::positions(asked, server);
  }

  SimWindowServer server;
};

TEST_F(WindowListTest, StackHoldsEveryOnScreenWindowFrontMostFirst) {
  const auto back = open({.ownerPID = browserPID, .bounds = Rect(0, 25, 800, 600)});
  const auto panel = open({.ownerPID = otherPID, .bounds = Rect(10, 10, 200, 100), .layer = 3});
  const auto menuItem = open({.ownerPID = otherPID,
                              .bounds = Rect(1400, 0, 30, 24),
                              .layer = SimWindowServer::statusLayer,
                              .space = SimWindowServer::allSpaces});
  const auto clear = open({.ownerPID = otherPID, .bounds = Rect(0, 0, 50, 50), .alpha = 0.0});
  const auto overlay = open({.ownerPID = ownPID,
                             .bounds = Rect(0.5, 25.5, 799.5, 600),
                             .space = SimWindowServer::allSpaces});
  open({.ownerPID = otherPID, .bounds = Rect(0, 0, 10, 10), .minimized = true});
  open({.ownerPID = otherPID, .bounds = Rect(0, 0, 10, 10), .space = 2});
  open({.ownerPID = otherPID, .bounds = Rect(0, 0, 10, 10), .orderedIn = false});
  open({.ownerPID = otherPID,
        .bounds = Rect(0, 0, 1512, 982),
        .layer = SimWindowServer::desktopLayer,
        .space = SimWindowServer::allSpaces,
        .desktopElement = true});

  const std::vector<StackedWindow> stack = WindowList::stack(server);
  EXPECT_EQ(numbers(stack), (std::vector<std::int64_t>{menuItem, panel, overlay, clear, back}));
  ASSERT_EQ(stack.size(), 5U);
  EXPECT_EQ(stack[2], (StackedWindow{.number = overlay,
                                     .ownerPID = ownPID,
                                     .layer = 0,
                                     .alpha = 1.0,
                                     .bounds = Rect(0.5, 25.5, 799.5, 600)}));
  EXPECT_EQ(stack[3].alpha, 0.0);
  EXPECT_EQ(WindowList::onScreen(server).size(), 5U);
}

// One window of `browserPID` with one fault in its description, and what each call makes of it.
TEST_F(WindowListTest, MalformedDescriptionsArePassedOver) {
  struct Case {
    const char* name;
    std::string_view key;
    std::optional<plist::Value> value;  // absent: the key is removed
    bool inStack;
    bool inWindows;
    bool counted;  // by positions
    double alpha = 1.0;
  };
  const double nan = std::nan("");
  const Case cases[] = {
      {"no number", WindowInfoKey::number, std::nullopt, false, false, false},
      {"number as text", WindowInfoKey::number, text("7"), false, false, false},
      {"fractional number", WindowInfoKey::number, floating(1.5), false, false, false},
      {"number beyond 64 bits", WindowInfoKey::number, floating(1e19), false, false, false},
      {"number as a whole floating number", WindowInfoKey::number, floating(9), true, true, true},
      {"number as a truth value", WindowInfoKey::number, plist::Value{true}, false, false, false},
      {"no owner", WindowInfoKey::ownerPID, std::nullopt, false, false, true},
      {"owner as text", WindowInfoKey::ownerPID, text("501"), false, false, true},
      {"owner beyond 32 bits", WindowInfoKey::ownerPID, integer(501 + (std::int64_t{1} << 32)),
       false, false, true},
      {"owner as a whole floating number", WindowInfoKey::ownerPID, floating(501), true, true,
       true},
      {"no layer", WindowInfoKey::layer, std::nullopt, false, false, true},
      {"status layer", WindowInfoKey::layer, integer(25), true, false, true},
      {"negative layer", WindowInfoKey::layer, integer(-20), true, false, true},
      {"fractional layer", WindowInfoKey::layer, floating(0.5), false, false, true},
      {"layer as text", WindowInfoKey::layer, text("0"), false, false, true},
      {"no bounds", WindowInfoKey::bounds, std::nullopt, false, false, true},
      {"bounds as text", WindowInfoKey::bounds, text("{0, 0, 100, 100}"), false, false, true},
      {"bounds without height", WindowInfoKey::bounds, boundsWithout("Height"), false, false, true},
      {"bounds without x", WindowInfoKey::bounds, boundsWithout("X"), false, false, true},
      {"bounds height as text", WindowInfoKey::bounds, boundsWith("Height", text("100")), false,
       false, true},
      {"bounds height NaN decodes", WindowInfoKey::bounds, boundsWith("Height", floating(nan)),
       true, true, true},
      {"bounds as integers", WindowInfoKey::bounds, boundsWith("Width", integer(100)), true, true,
       true},
      {"no alpha", WindowInfoKey::alpha, std::nullopt, true, true, true, 1.0},
      {"alpha as text", WindowInfoKey::alpha, text("0.5"), true, true, true, 1.0},
      {"alpha as an integer", WindowInfoKey::alpha, integer(0), true, true, true, 0.0},
      {"alpha half", WindowInfoKey::alpha, floating(0.5), true, true, true, 0.5},
      {"alpha NaN", WindowInfoKey::alpha, floating(nan), true, true, true, nan},
  };
  for (const Case& c : cases) {
    SimWindowServer faulty;
    const auto front = faulty.open({.ownerPID = browserPID, .bounds = Rect(0, 0, 10, 10)});
    const auto window = faulty.open({.ownerPID = browserPID, .bounds = Rect(0, 0, 100, 100)});
    faulty.raise(window);
    if (c.value) {
      faulty.setDescriptionValue(window, c.key, *c.value);
    } else {
      faulty.removeDescriptionKey(window, c.key);
    }
    const std::int64_t number = c.key == WindowInfoKey::number ? 9 : window;

    const std::vector<StackedWindow> stack = WindowList::stack(faulty);
    ASSERT_EQ(stack.size(), c.inStack ? 2U : 1U) << c.name;
    EXPECT_EQ(stack.back().number, front) << c.name;
    if (c.inStack) {
      EXPECT_EQ(stack.front().number, number) << c.name;
      if (std::isnan(c.alpha)) {
        EXPECT_TRUE(std::isnan(stack.front().alpha)) << c.name;
      } else {
        EXPECT_EQ(stack.front().alpha, c.alpha) << c.name;
      }
    }

    const std::vector<ForeignWindow> windows = WindowList::windows(browserPID, faulty);
    EXPECT_EQ(windows.size(), c.inWindows ? 2U : 1U) << c.name;
    EXPECT_EQ(windows.back().number, front) << c.name;

    const std::int64_t asked[] = {front};
    EXPECT_EQ(WindowList::positions(asked, faulty), (std::vector<std::int64_t>{c.counted ? 1 : 0}))
        << c.name;
  }
}

TEST_F(WindowListTest, AnEntryThatIsNoDictionaryEmptiesItsList) {
  const auto shown = open({.ownerPID = browserPID, .bounds = Rect(0, 0, 100, 100)});
  const auto away = open({.ownerPID = browserPID, .bounds = Rect(0, 0, 100, 100), .space = 2});
  const auto broken = open({.ownerPID = otherPID, .bounds = Rect(0, 0, 100, 100)});
  server.replaceDescription(broken, text("not a window"));

  EXPECT_TRUE(WindowList::onScreen(server).empty());
  EXPECT_TRUE(WindowList::stack(server).empty());
  EXPECT_EQ(positions({shown, broken}), (std::vector<std::int64_t>{-1, -1}));
  // Both lists hold the broken entry, so neither gives anything.
  EXPECT_TRUE(WindowList::windows(browserPID, server).empty());

  // Off screen, the broken entry is only in the list of all windows: the on-screen part stays.
  server.sendToSpace(broken, 2);
  const auto windows = WindowList::windows(browserPID, server);
  EXPECT_EQ(numbers(windows), (std::vector<std::int64_t>{shown}));
  EXPECT_TRUE(windows.front().isOnScreen);
  EXPECT_NE(away, shown);
}

TEST_F(WindowListTest, AQueryThatGivesNothingCountsAsEmpty) {
  const auto shown = open({.ownerPID = browserPID, .bounds = Rect(0, 0, 100, 100)});
  const auto away = open({.ownerPID = browserPID, .bounds = Rect(0, 0, 100, 100), .space = 2});

  server.setQueryFails(17, true);
  EXPECT_TRUE(WindowList::stack(server).empty());
  EXPECT_EQ(positions({shown, away, shown}), (std::vector<std::int64_t>{-1, -1, -1}));
  // Only the list of all windows answers: every window, none marked on screen.
  auto windows = WindowList::windows(browserPID, server);
  EXPECT_EQ(numbers(windows), (std::vector<std::int64_t>{away, shown}));
  for (const ForeignWindow& window : windows) EXPECT_FALSE(window.isOnScreen);

  server.setQueryFails(17, false);
  server.setQueryFails(16, true);
  windows = WindowList::windows(browserPID, server);
  EXPECT_EQ(numbers(windows), (std::vector<std::int64_t>{shown}));
  EXPECT_TRUE(windows.front().isOnScreen);
}

TEST_F(WindowListTest, PositionsCountOnlyNumberedOnScreenEntries) {
  const auto c = open({.ownerPID = otherPID, .bounds = Rect(0, 0, 10, 10), .number = 7});
  const auto b = open({.ownerPID = otherPID, .bounds = Rect(0, 0, 10, 10)});
  const auto a = open({.ownerPID = otherPID, .bounds = Rect(0, 0, 10, 10)});
  const auto hidden = open({.ownerPID = otherPID, .bounds = Rect(0, 0, 10, 10), .space = 3});

  EXPECT_EQ(positions({}), std::vector<std::int64_t>{});
  EXPECT_EQ(positions({7, 7}), (std::vector<std::int64_t>{2, 2}));
  EXPECT_EQ(positions({c, b, a, hidden, 12345}), (std::vector<std::int64_t>{2, 1, 0, -1, -1}));

  server.setFrontMostEntryWithoutNumber(true);
  EXPECT_EQ(positions({a, b, c}), (std::vector<std::int64_t>{-1, 0, 1}));
  EXPECT_EQ(WindowList::stack(server).size(), 2U);
}

TEST_F(WindowListTest, PositionsTellAnOverlayInFrontOfItsTarget) {
  const auto target = open({.ownerPID = browserPID, .bounds = Rect(0, 0, 800, 600)});
  const auto overlay = open({.ownerPID = ownPID, .bounds = Rect(0, 0, 800, 600)});
  EXPECT_EQ(positions({overlay, target}), (std::vector<std::int64_t>{0, 1}));
  server.raise(target);
  EXPECT_EQ(positions({overlay, target}), (std::vector<std::int64_t>{1, 0}));
  server.orderOut(overlay);
  EXPECT_EQ(positions({overlay, target}), (std::vector<std::int64_t>{-1, 0}));
}

TEST_F(WindowListTest, WindowsOfAProcessListOnScreenOnesFirstAndEachOnce) {
  const auto minimized = open({.ownerPID = browserPID, .bounds = Rect(0, 0, 100, 100)});
  const auto back = open({.ownerPID = browserPID, .bounds = Rect(10, 100, 300, 200)});
  open({.ownerPID = otherPID, .bounds = Rect(0, 0, 100, 100)});
  const auto away = open({.ownerPID = browserPID, .bounds = Rect(0, 0, 100, 100), .space = 2});
  open({.ownerPID = browserPID, .bounds = Rect(0, 0, 100, 100), .layer = 3});
  const auto front = open({.ownerPID = browserPID, .bounds = Rect(0, 25, 1512, 957)});
  server.minimize(minimized);

  const auto windows = WindowList::windows(browserPID, server);
  EXPECT_EQ(windows,
            (std::vector<ForeignWindow>{
                {.number = front, .frame = Rect(0, 0, 1512, 957), .isOnScreen = true},
                {.number = back, .frame = Rect(10, 682, 300, 200), .isOnScreen = true},
                {.number = away, .frame = Rect(0, 882, 100, 100), .isOnScreen = false},
                {.number = minimized, .frame = Rect(0, 882, 100, 100), .isOnScreen = false}}));
}

TEST_F(WindowListTest, WindowsOfAProcessHiddenOrOnAnotherSpaceAreAllOffScreen) {
  const auto first = open({.ownerPID = browserPID, .bounds = Rect(0, 0, 100, 100)});
  const auto second = open({.ownerPID = browserPID, .bounds = Rect(0, 0, 100, 100)});
  server.sendToSpace(first, 2);
  server.sendToSpace(second, 2);
  auto windows = WindowList::windows(browserPID, server);
  EXPECT_EQ(numbers(windows), (std::vector<std::int64_t>{second, first}));
  for (const ForeignWindow& window : windows) EXPECT_FALSE(window.isOnScreen);

  server.setActiveSpace(2);
  server.setOwnerHidden(browserPID, true);
  windows = WindowList::windows(browserPID, server);
  EXPECT_EQ(numbers(windows), (std::vector<std::int64_t>{second, first}));
  for (const ForeignWindow& window : windows) EXPECT_FALSE(window.isOnScreen);
  EXPECT_TRUE(WindowList::stack(server).empty());
}

TEST_F(WindowListTest, WindowsFlipWithNoScreenAttached) {
  server.removeAllScreens();
  const auto window = open({.ownerPID = browserPID, .bounds = Rect(0, 100, 300, 50)});
  EXPECT_EQ(WindowList::windows(browserPID, server),
            (std::vector<ForeignWindow>{
                {.number = window, .frame = Rect(0, -150, 300, 50), .isOnScreen = true}}));
  EXPECT_TRUE(WindowList::windows(otherPID, server).empty());
}

}  // namespace
}  // namespace palewick
