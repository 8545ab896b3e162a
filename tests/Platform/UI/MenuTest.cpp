#include "Platform/UI/Menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Platform/UI/MenuTracking.h"

namespace palewick::ui {
namespace {

// A responder that has the actions it is given and notes what it performs.
struct Recorder : Responder {
  Recorder(std::string n, std::vector<std::string> a, std::vector<std::string>* l, bool v = true)
      : name(std::move(n)), actions(std::move(a)), log(l), valid(v) {}
  bool respondsTo(std::string_view action) const override {
    return std::ranges::find(actions, action) != actions.end();
  }
  bool validateMenuItem(const MenuItem&) const override { return valid; }
  void perform(std::string_view action, MenuItem* sender) override {
    log->push_back(name + " " + std::string(action) + (sender ? " from " + sender->title() : ""));
  }
  std::string name;
  std::vector<std::string> actions;
  std::vector<std::string>* log;
  bool valid;
};

std::shared_ptr<MenuItem> item(std::string title, std::string action = {}, std::string key = {}) {
  return std::make_shared<MenuItem>(std::move(title), std::move(action), std::move(key));
}

class MenuTest : public ::testing::Test {
 protected:
  std::vector<std::string> log;
  Recorder field{"field", {"copy:", "paste:"}, &log};
  Recorder window{"window", {"performClose:", "copy:"}, &log};
  Recorder application{"application", {"terminate:"}, &log};
  Recorder delegate{"delegate", {"checkForUpdates:"}, &log};
  Recorder refusing{"refusing", {"run"}, &log, false};
  Recorder own{"own", {"run"}, &log};
  ResponderChain chain{{&field, &window, &application, &delegate}};
};

TEST_F(MenuTest, AutomaticEnablingAsksTheTargetOrTheChainAndOffKeepsEachFlag) {
  struct Case {
    std::string name;
    std::shared_ptr<MenuItem> item;
    bool autoEnabled;
  };
  auto withTarget = [](std::string title, Responder* target) {
    auto i = item(std::move(title), "run");
    i->setTarget(target);
    return i;
  };
  auto withSubmenu = item("More");
  withSubmenu->setSubmenu(std::make_shared<Menu>());
  const std::vector<Case> cases{
      {"separator", MenuItem::separatorItem(), false},
      {"no action", item("Information"), false},
      {"submenu item without action", withSubmenu, true},
      {"own target that responds", withTarget("Run", &own), true},
      {"own target that refuses in validation", withTarget("Refused", &refusing), false},
      {"own target without the action", withTarget("Elsewhere", &application), false},
      {"chain: the focused field", item("Paste", "paste:"), true},
      {"chain: the application", item("Quit", "terminate:", "q"), true},
      {"chain: the delegate at its end", item("Check", "checkForUpdates:"), true},
      {"chain: nobody", item("Nobody", "frobnicate:"), false},
  };
  Menu automatic, manual;
  manual.setAutoenablesItems(false);
  for (const auto& c : cases) {
    automatic.addItem(c.item);
    EXPECT_EQ(c.item->validate(chain), c.autoEnabled) << c.name;
  }
  automatic.enableItems(chain);
  for (const auto& c : cases) EXPECT_EQ(c.item->isEnabled(), c.autoEnabled) << c.name;

  // Switched off: the flags set by hand stay, whatever the chain says.
  auto disabledInformation = item("Information");
  disabledInformation->setEnabled(false);
  auto enabledNobody = item("Nobody", "frobnicate:");
  auto disabledQuit = item("Quit", "terminate:");
  disabledQuit->setEnabled(false);
  for (const auto& i : {disabledInformation, enabledNobody, disabledQuit}) manual.addItem(i);
  manual.update(chain);
  EXPECT_FALSE(disabledInformation->isEnabled());
  EXPECT_TRUE(enabledNobody->isEnabled());
  EXPECT_FALSE(disabledQuit->isEnabled());
}

TEST_F(MenuTest, AnActionWithoutTargetGoesToTheFirstResponderThatHasIt) {
  auto copy = item("Copy", "copy:", "c");
  EXPECT_TRUE(copy->sendAction(chain));
  auto close = item("Close Window", "performClose:", "w");
  EXPECT_TRUE(close->sendAction(chain));
  EXPECT_TRUE(item("Check for Updates…", "checkForUpdates:")->sendAction(chain));
  EXPECT_FALSE(item("Nobody", "frobnicate:")->sendAction(chain));
  EXPECT_EQ(log, (std::vector<std::string>{"field copy: from Copy",
                                           "window performClose: from Close Window",
                                           "delegate checkForUpdates: from Check for Updates…"}));
}

TEST_F(MenuTest, KeyEquivalentsCarryShiftInTheirCaseAndOnlyEnabledItemsAnswer) {
  Menu menu;
  menu.addItem(item("Undo", "copy:", "z"));
  menu.addItem(item("Redo", "paste:", "Z"));
  menu.addItem(item("Broken", "frobnicate:", "b"));
  auto sub = std::make_shared<Menu>();
  sub->addItem(item("Deep", "terminate:", "d"));
  auto holder = item("Sub");
  holder->setSubmenu(sub);
  menu.addItem(holder);
  EXPECT_EQ(menu.item("Redo")->keyEquivalentText(), "⇧⌘Z");
  EXPECT_EQ(menu.item("Undo")->keyEquivalentText(), "⌘Z");
  EXPECT_TRUE(menu.item("Redo")->hasShift());
  ASSERT_TRUE(menu.itemForKeyEquivalent("Z", chain));
  EXPECT_EQ(menu.itemForKeyEquivalent("Z", chain)->title(), "Redo");
  EXPECT_EQ(menu.itemForKeyEquivalent("z", chain)->title(), "Undo");
  EXPECT_EQ(menu.itemForKeyEquivalent("d", chain)->title(), "Deep");
  EXPECT_EQ(menu.itemForKeyEquivalent("b", chain), nullptr);
  EXPECT_EQ(menu.itemForKeyEquivalent("x", chain), nullptr);
}

// A delegate that fills its menu anew at every opening, as a status menu does.
struct Filler : MenuDelegate {
  int openings = 0;
  Responder* target = nullptr;
  bool* menuWasOpen = nullptr;
  MenuTracking* tracking = nullptr;
  void menuNeedsUpdate(Menu& menu) override {
    ++openings;
    menu.removeAllItems();
    menu.setAutoenablesItems(false);
    auto info = item("Opening " + std::to_string(openings));
    info->setEnabled(false);
    menu.addItem(info);
    menu.addItem(MenuItem::separatorItem());
    auto run = item("Run", "run", ",");
    run->setTarget(target);
    menu.addItem(run);
    auto colors = std::make_shared<Menu>();
    for (const char* t : {"2 minutes", "5 minutes"}) {
      auto i = item(t, "run");
      i->setTarget(target);
      colors->addItem(i);
    }
    auto sub = item("Show in color for");
    sub->setSubmenu(colors);
    menu.addItem(sub);
    menu.addItem(item("Quit", "terminate:", "q"));
  }
};

// Notes whether a menu was open when the action ran.
struct Probe : Responder {
  MenuTracking* tracking = nullptr;
  std::vector<std::string> seen;
  bool respondsTo(std::string_view action) const override { return action == "run"; }
  void perform(std::string_view, MenuItem* sender) override {
    seen.push_back(sender->title() + (tracking->isOpen() ? " while open" : " after closing"));
  }
};

TEST_F(MenuTest, TrackingUpdatesAtEachOpeningMovesOverEnabledItemsAndClosesBeforeTheAction) {
  MenuTracking tracking([this] { return chain; });
  Probe probe;
  probe.tracking = &tracking;
  auto filler = std::make_shared<Filler>();
  filler->target = &probe;
  auto menu = std::make_shared<Menu>("status");
  menu->setDelegate(filler);

  tracking.open(menu);
  EXPECT_EQ(filler->openings, 1);
  ASSERT_EQ(tracking.levels().size(), 1u);
  EXPECT_EQ(tracking.levels()[0].highlighted, 2u);  // past the information line and separator
  tracking.moveUp();                                // wraps to the last enabled item
  EXPECT_EQ(tracking.levels()[0].highlighted, 4u);
  tracking.moveDown();
  tracking.moveDown();
  EXPECT_EQ(tracking.levels()[0].highlighted, 3u);
  EXPECT_TRUE(tracking.enterSubmenu());
  ASSERT_EQ(tracking.levels().size(), 2u);
  tracking.moveDown();
  EXPECT_TRUE(tracking.chooseHighlighted());
  EXPECT_FALSE(tracking.isOpen());
  EXPECT_EQ(probe.seen, std::vector<std::string>{"5 minutes after closing"});

  // A second opening rebuilds: nothing of the first is left.
  tracking.open(menu);
  EXPECT_EQ(filler->openings, 2);
  EXPECT_EQ(menu->items()[0]->title(), "Opening 2");
  EXPECT_FALSE(tracking.choose(std::vector<std::string>{"Opening 2"}));  // disabled
  EXPECT_TRUE(tracking.isOpen());
  EXPECT_THROW(tracking.choose(std::vector<std::string>{"Missing"}), std::out_of_range);
  EXPECT_TRUE(tracking.choose(std::vector<std::string>{"Show in color for", "2 minutes"}));
  EXPECT_EQ(probe.seen.back(), "2 minutes after closing");

  // Key equivalents go to the open menu; Escape-like close leaves nothing open.
  tracking.open(menu);
  EXPECT_FALSE(tracking.performKeyEquivalent("x"));
  EXPECT_TRUE(tracking.isOpen());
  EXPECT_TRUE(tracking.performKeyEquivalent(","));
  EXPECT_EQ(probe.seen.back(), "Run after closing");
  tracking.open(menu);
  EXPECT_TRUE(tracking.performKeyEquivalent("q"));
  EXPECT_EQ(log.back(), "application terminate: from Quit");
  tracking.open(menu);
  EXPECT_TRUE(tracking.leaveSubmenu() == false);
  tracking.close();
  EXPECT_FALSE(tracking.isOpen());
  EXPECT_FALSE(tracking.performKeyEquivalent("q"));
}

}  // namespace
}  // namespace palewick::ui
