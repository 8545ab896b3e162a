#include "Platform/Sim/SimWindowServer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace palewick {
namespace {

using Change = SimWindowServer::Change;
using Kind = SimWindowServer::Change::Kind;
using Number = SimWindowServer::WindowNumber;

constexpr std::uint32_t onScreenList = 17;
constexpr std::uint32_t allWindowsList = 16;

// The window numbers a list gives, in its order; entries that are no dictionary or have no
// integer number give 0.
std::vector<Number> listed(const SimWindowServer& server, std::uint32_t option) {
  std::vector<Number> result;
  const auto list = server.copyWindowInfo(option, WindowServer::nullWindow);
  if (!list) return result;
  for (const plist::Value& entry : *list) {
    const plist::Dictionary* description = entry.dictionary();
    Number number = 0;
    if (description != nullptr) {
      const auto found = description->find(WindowInfoKey::number);
      if (found != description->end()) {
        if (const auto* whole = std::get_if<std::int64_t>(&found->second.content)) {
          number = static_cast<Number>(*whole);
        }
      }
    }
    result.push_back(number);
  }
  return result;
}

class SimWindowServerTest : public ::testing::Test {
 protected:
  SimWindowServerTest() {
    token = server.listen([this](const Change& change) { changes.push_back(change); });
  }

  Number open(SimWindowServer::WindowSpec spec) {
    const Number number = server.open(spec);
    changes.clear();
    return number;
  }

  SimWindowServer server;
  std::vector<Change> changes;
  ObserverToken token;
};

TEST_F(SimWindowServerTest, OnScreenMeansOrderedInNotMinimizedOwnerShownAndOnTheActiveSpace) {
  struct Case {
    const char* name;
    std::function<void(SimWindowServer&, Number)> act;
    bool onScreen;
  };
  const Case cases[] = {
      {"as opened", [](SimWindowServer&, Number) {}, true},
      {"ordered out", [](SimWindowServer& s, Number w) { s.orderOut(w); }, false},
      {"ordered out and in", [](SimWindowServer& s, Number w) { s.orderOut(w), s.orderIn(w); },
       true},
      {"minimized", [](SimWindowServer& s, Number w) { s.minimize(w); }, false},
      {"restored", [](SimWindowServer& s, Number w) { s.minimize(w), s.restore(w); }, true},
      {"owner hidden", [](SimWindowServer& s, Number) { s.setOwnerHidden(501, true); }, false},
      {"another owner hidden", [](SimWindowServer& s, Number) { s.setOwnerHidden(502, true); },
       true},
      {"owner shown again",
       [](SimWindowServer& s, Number) {
         s.setOwnerHidden(501, true), s.setOwnerHidden(501, false);
       },
       true},
      {"sent to another Space", [](SimWindowServer& s, Number w) { s.sendToSpace(w, 2); }, false},
      {"followed to that Space",
       [](SimWindowServer& s, Number w) { s.sendToSpace(w, 2), s.setActiveSpace(2); }, true},
      {"another Space active", [](SimWindowServer& s, Number) { s.setActiveSpace(3); }, false},
      {"on every Space",
       [](SimWindowServer& s, Number w) {
         s.sendToSpace(w, SimWindowServer::allSpaces), s.setActiveSpace(3);
       },
       true},
      {"minimized on every Space",
       [](SimWindowServer& s, Number w) {
         s.sendToSpace(w, SimWindowServer::allSpaces), s.minimize(w);
       },
       false},
  };
  for (const Case& c : cases) {
    SimWindowServer fresh;
    const Number window = fresh.open({.ownerPID = 501, .bounds = Rect(0, 0, 100, 100)});
    c.act(fresh, window);
    EXPECT_EQ(fresh.isOnScreen(window), c.onScreen) << c.name;
    EXPECT_EQ(listed(fresh, onScreenList),
              c.onScreen ? std::vector<Number>{window} : std::vector<Number>{})
        << c.name;
    EXPECT_EQ(listed(fresh, allWindowsList), std::vector<Number>{window}) << c.name;
  }
}

TEST_F(SimWindowServerTest, ListsFollowOneOrderWithHigherLayersInFront) {
  const Number desktop = open({.ownerPID = 1,
                               .bounds = Rect(0, 0, 1512, 982),
                               .layer = SimWindowServer::desktopLayer,
                               .space = SimWindowServer::allSpaces,
                               .desktopElement = true});
  const Number a = open({.ownerPID = 501});
  const Number menu = open({.ownerPID = 1, .layer = SimWindowServer::mainMenuLayer});
  const Number b = open({.ownerPID = 502});
  const Number away = open({.ownerPID = 502, .space = 2});
  const Number c = open({.ownerPID = 503});
  EXPECT_EQ(a, 101U);

  EXPECT_EQ(listed(server, onScreenList), (std::vector<Number>{menu, c, b, a}));
  EXPECT_EQ(listed(server, allWindowsList), (std::vector<Number>{menu, c, away, b, a}));
  EXPECT_EQ(listed(server, WindowServer::optionOnScreenOnly),
            (std::vector<Number>{menu, c, b, a, desktop}));
  EXPECT_EQ(listed(server, WindowServer::optionAll),
            (std::vector<Number>{menu, c, away, b, a, desktop}));

  EXPECT_TRUE(server.raise(a));
  EXPECT_FALSE(server.raise(a));
  EXPECT_EQ(listed(server, onScreenList), (std::vector<Number>{menu, a, c, b}));
  EXPECT_TRUE(server.lower(c));
  EXPECT_FALSE(server.lower(c));
  EXPECT_EQ(listed(server, allWindowsList), (std::vector<Number>{menu, a, away, b, c}));
  EXPECT_FALSE(server.lower(menu));  // alone in its layer, it stays in front
  EXPECT_EQ(listed(server, onScreenList), (std::vector<Number>{menu, a, b, c}));
  EXPECT_EQ(changes, (std::vector<Change>{{.kind = Kind::reordered, .window = a},
                                          {.kind = Kind::reordered, .window = c}}));
}

TEST_F(SimWindowServerTest, OrderingAboveAnotherPutsAWindowDirectlyInFrontOfIt) {
  const Number a = open({.ownerPID = 501});
  const Number b = open({.ownerPID = 502});
  const Number own = open({.ownerPID = 600, .orderedIn = false});
  const Number c = open({.ownerPID = 503});
  const Number menu = open({.ownerPID = 1, .layer = SimWindowServer::mainMenuLayer});

  EXPECT_TRUE(server.orderAbove(own, a));
  EXPECT_EQ(listed(server, onScreenList), (std::vector<Number>{menu, c, b, own, a}));
  EXPECT_FALSE(server.orderAbove(own, a));  // already there
  EXPECT_TRUE(server.orderAbove(own, c));
  EXPECT_EQ(listed(server, onScreenList), (std::vector<Number>{menu, own, c, b, a}));
  // A window of a higher layer: as near as its own layer allows.
  EXPECT_FALSE(server.orderAbove(own, menu));
  EXPECT_FALSE(server.orderAbove(menu, a));  // the back of the menu's layer: where it is
  EXPECT_EQ(listed(server, onScreenList), (std::vector<Number>{menu, own, c, b, a}));
  EXPECT_FALSE(server.orderAbove(own, own));
  EXPECT_FALSE(server.orderAbove(own, 9999));
  EXPECT_EQ(changes, (std::vector<Change>{{.kind = Kind::orderedIn, .window = own},
                                          {.kind = Kind::reordered, .window = own},
                                          {.kind = Kind::reordered, .window = own}}));
}

TEST_F(SimWindowServerTest, EveryChangeIsReportedOnceAndNoOpsNotAtAll) {
  const Number w = server.open({.ownerPID = 501, .bounds = Rect(0, 0, 100, 100)});
  EXPECT_TRUE(server.move(w, Point{10, 20}));
  EXPECT_FALSE(server.move(w, Point{10, 20}));
  EXPECT_TRUE(server.resize(w, Size{200, 100.5}));
  EXPECT_TRUE(server.setBounds(w, Rect(0, 0, 50, 50)));
  EXPECT_TRUE(server.setBounds(w, Rect(0, 0, std::nan(""), 50)));
  EXPECT_FALSE(server.setBounds(w, Rect(0, 0, std::nan(""), 50)));
  EXPECT_TRUE(server.minimize(w));
  EXPECT_FALSE(server.minimize(w));
  EXPECT_TRUE(server.restore(w));
  EXPECT_TRUE(server.orderOut(w));
  EXPECT_TRUE(server.orderIn(w));
  EXPECT_TRUE(server.sendToSpace(w, 4));
  EXPECT_FALSE(server.sendToSpace(w, 4));
  EXPECT_TRUE(server.setOwnerHidden(501, true));
  EXPECT_FALSE(server.setOwnerHidden(501, true));
  EXPECT_TRUE(server.setOwnerHidden(501, false));
  EXPECT_TRUE(server.setActiveSpace(4));
  EXPECT_FALSE(server.setActiveSpace(4));
  EXPECT_FALSE(server.setActiveSpace(SimWindowServer::allSpaces));
  server.addScreen(Rect(0, 0, 1512, 982));
  EXPECT_FALSE(server.removeScreen(1));
  EXPECT_TRUE(server.removeScreen(0));
  server.removeAllScreens();
  EXPECT_TRUE(server.close(w));
  EXPECT_FALSE(server.close(w));
  EXPECT_FALSE(server.raise(w));
  EXPECT_FALSE(server.minimize(w));

  EXPECT_EQ(changes, (std::vector<Change>{
                         {.kind = Kind::opened, .window = w},
                         {.kind = Kind::moved, .window = w},
                         {.kind = Kind::resized, .window = w},
                         {.kind = Kind::moved, .window = w},
                         {.kind = Kind::resized, .window = w},
                         {.kind = Kind::resized, .window = w},
                         {.kind = Kind::minimized, .window = w},
                         {.kind = Kind::restored, .window = w},
                         {.kind = Kind::orderedOut, .window = w},
                         {.kind = Kind::orderedIn, .window = w},
                         {.kind = Kind::sentToSpace, .window = w, .space = 4},
                         {.kind = Kind::ownerHidden, .pid = 501},
                         {.kind = Kind::ownerShown, .pid = 501},
                         {.kind = Kind::spaceSwitched, .space = 4},
                         {.kind = Kind::screensChanged},
                         {.kind = Kind::screensChanged},
                         {.kind = Kind::closed, .window = w, .pid = 501},
                     }));
  EXPECT_EQ(server.window(w), nullptr);
}

TEST_F(SimWindowServerTest, NumbersStartAtOneHundredAndSkipChosenOnes) {
  EXPECT_EQ(server.open({.number = 101}), 101U);
  EXPECT_EQ(server.open({}), 100U);
  EXPECT_EQ(server.open({}), 102U);
  EXPECT_THROW(server.open({.number = 102}), std::invalid_argument);
  EXPECT_THROW(server.open({.number = 0}), std::invalid_argument);
  EXPECT_EQ(server.open({.number = 4000000000U}), 4000000000U);
}

TEST_F(SimWindowServerTest, DescriptionsHoldTheWindowsValues) {
  const Number w = open({.ownerPID = 501,
                         .bounds = Rect(0.5, -900, 0, 10),
                         .layer = 3,
                         .alpha = 0.25,
                         .number = 4000000000U});
  const auto list = server.copyWindowInfo(onScreenList, WindowServer::nullWindow);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->size(), 1U);
  EXPECT_EQ(list->front(),
            (plist::Value{plist::Dictionary{
                {"kCGWindowNumber", plist::Value{std::int64_t{4000000000}}},
                {"kCGWindowOwnerPID", plist::Value{std::int64_t{501}}},
                {"kCGWindowLayer", plist::Value{std::int64_t{3}}},
                {"kCGWindowAlpha", plist::Value{0.25}},
                {"kCGWindowBounds", plist::Value{dictionaryFromRect(Rect(0.5, -900, 0, 10))}},
            }}));
  EXPECT_EQ(w, 4000000000U);
}

TEST_F(SimWindowServerTest, InjectedFaultsShapeTheDescriptionsUntilCleared) {
  const Number back = open({.ownerPID = 501});
  const Number front = open({.ownerPID = 502});
  server.setDescriptionValue(back, WindowInfoKey::layer, plist::Value{std::string("0")});
  server.removeDescriptionKey(back, WindowInfoKey::alpha);
  server.replaceDescription(front, plist::Value{std::int64_t{7}});
  auto list = server.copyWindowInfo(allWindowsList, WindowServer::nullWindow);
  ASSERT_EQ(list->size(), 2U);
  EXPECT_EQ(list->front(), plist::Value{std::int64_t{7}});
  const plist::Dictionary& faulty = *list->back().dictionary();
  EXPECT_EQ(faulty.at("kCGWindowLayer"), plist::Value{std::string("0")});
  EXPECT_FALSE(faulty.contains("kCGWindowAlpha"));

  server.clearDescriptionFaults(front);
  server.setFrontMostEntryWithoutNumber(true);
  EXPECT_EQ(listed(server, onScreenList), (std::vector<Number>{0, back}));
  server.raise(back);
  EXPECT_EQ(listed(server, onScreenList), (std::vector<Number>{0, front}));
  server.setFrontMostEntryWithoutNumber(false);

  server.setQueryFails(onScreenList, true);
  EXPECT_EQ(server.copyWindowInfo(onScreenList, WindowServer::nullWindow), nullptr);
  EXPECT_NE(server.copyWindowInfo(allWindowsList, WindowServer::nullWindow), nullptr);
  server.setQueryFails(onScreenList, false);
  EXPECT_NE(server.copyWindowInfo(onScreenList, WindowServer::nullWindow), nullptr);

  // Options and relative windows the program never asks for are not modelled.
  EXPECT_EQ(server.copyWindowInfo(onScreenList, front), nullptr);
  EXPECT_EQ(server.copyWindowInfo(onScreenList | 2, WindowServer::nullWindow), nullptr);

  // A closed window's faults go with it.
  server.close(back);
  const Number reopened = server.open({.ownerPID = 501, .number = back});
  EXPECT_EQ(server.copyWindowInfo(allWindowsList, WindowServer::nullWindow)
                ->front()
                .dictionary()
                ->count("kCGWindowAlpha"),
            1U);
  EXPECT_EQ(reopened, back);
}

// A list is a snapshot: the same one until the state changes, and one handed out stays as it
// was after every kind of change, faults included.
TEST_F(SimWindowServerTest, ListsAreSnapshotsRenewedByEveryChange) {
  const Number back = open({.ownerPID = 501, .bounds = Rect(0, 0, 10, 10)});
  const Number front = open({.ownerPID = 502, .bounds = Rect(5, 5, 10, 10)});
  const auto first = server.copyWindowInfo(onScreenList, WindowServer::nullWindow);
  ASSERT_NE(first, nullptr);
  const plist::Array kept = *first;
  EXPECT_EQ(server.copyWindowInfo(onScreenList, WindowServer::nullWindow), first);
  EXPECT_NE(server.copyWindowInfo(allWindowsList, WindowServer::nullWindow), first);

  struct Case {
    const char* name;
    std::function<void()> change;
  };
  const Case cases[] = {
      {"moved",
       [&] {
         server.move(back, Point{1, 1});
       }},
      {"raised", [&] { server.raise(back); }},
      {"minimized", [&] { server.minimize(front); }},
      {"restored", [&] { server.restore(front); }},
      {"owner hidden", [&] { server.setOwnerHidden(501, true); }},
      {"owner shown", [&] { server.setOwnerHidden(501, false); }},
      {"Space switched", [&] { server.setActiveSpace(2); }},
      {"Space switched back", [&] { server.setActiveSpace(1); }},
      {"value fault",
       [&] { server.setDescriptionValue(back, WindowInfoKey::layer, plist::Value{false}); }},
      {"key removed", [&] { server.removeDescriptionKey(front, WindowInfoKey::alpha); }},
      {"description replaced", [&] { server.replaceDescription(front, plist::Value{true}); }},
      {"faults cleared", [&] { server.clearDescriptionFaults(front); }},
      {"front-most without number", [&] { server.setFrontMostEntryWithoutNumber(true); }},
      {"windows of an owner raised", [&] { server.raiseWindowsOf(502); }},
      {"opened", [&] { server.open({.ownerPID = 503}); }},
      {"closed", [&] { server.close(back); }},
  };
  auto previous = first;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.change();
    const auto now = server.copyWindowInfo(onScreenList, WindowServer::nullWindow);
    EXPECT_NE(now, previous);
    EXPECT_EQ(server.copyWindowInfo(onScreenList, WindowServer::nullWindow), now);
    previous = now;
  }
  EXPECT_EQ(*first, kept);

  // A listener sees the change it is told of.
  std::size_t seen = 0;
  const ObserverToken reading = server.listen([&](const Change&) {
    seen = server.copyWindowInfo(allWindowsList, WindowServer::nullWindow)->size();
  });
  server.open({.ownerPID = 504});
  EXPECT_EQ(seen, 3U);
}

TEST_F(SimWindowServerTest, ScreensKeepTheirOrderPrimaryFirst) {
  EXPECT_TRUE(server.screenFrames().empty());
  server.addScreen(Rect(0, 0, 1440, 900));
  server.addScreen(Rect(0, 900, 1920, 1080));  // above the primary
  EXPECT_EQ(server.screenFrames(),
            (std::vector<Rect>{Rect(0, 0, 1440, 900), Rect(0, 900, 1920, 1080)}));
  server.removeScreen(0);
  EXPECT_EQ(server.screenFrames(), (std::vector<Rect>{Rect(0, 900, 1920, 1080)}));
}

}  // namespace
}  // namespace palewick
