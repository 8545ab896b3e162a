#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Sim/SimApplication.h"
#include "Platform/Sim/SimDesktop.h"
#include "Platform/Sim/SimMenuBar.h"
#include "Platform/Sim/SimUI.h"
#include "Platform/Sim/SimUIDriver.h"
#include "Platform/UI/Observable.h"

namespace palewick {
namespace {

using ui::KeyAction;
using Verb = ui::KeyAction::Verb;

class Model : public ui::ObservableObject {
 public:
  ui::Published<std::string> name{*this, "example.com"};
};

struct Delegate : ui::ApplicationDelegate {
  std::vector<std::string> heard;
  bool respondsTo(std::string_view action) const override { return action == "checkForUpdates:"; }
  void perform(std::string_view action, ui::MenuItem*) override { heard.emplace_back(action); }
  void applicationWillTerminate() override { heard.emplace_back("will terminate"); }
};

std::shared_ptr<ui::MenuItem> item(std::string title, std::string action, std::string key = {}) {
  return std::make_shared<ui::MenuItem>(std::move(title), std::move(action), std::move(key));
}

class SimMenusTest : public ::testing::Test {
 protected:
  SimMenusTest() {
    desktop.windowServer().addScreen({0, 0, 1280, 800});
    app.setDelegate(delegate);
    // The edit and window commands as an application menu gives them, without targets.
    menu = std::make_shared<ui::Menu>();
    for (auto& i : {item("Copy", "copy:", "c"), item("Close Window", "performClose:", "w"),
                    item("Check for Updates…", "checkForUpdates:"),
                    item("Quit Palewick", "terminate:", "q")}) {
      menu->addItem(i);
    }
    statusItem = app.statusBar().statusItem(ui::StatusItem::variableLength);
    statusItem->setMenu(menu);
  }

  std::shared_ptr<ui::Window> makeForm() {
    auto window = app.makeWindow([this] {
      using namespace ui;
      return vstack(HorizontalAlignment::leading, 0,
                    {textField("Name", model.name.binding()), button("Go", [] {})})
          .frame(320, 80);
    });
    window->setTitle("Form");
    window->setReleasedWhenClosed(false);
    return window;
  }

  std::vector<bool> enabled() {
    std::vector<bool> flags;
    for (const auto& e : driver.menuItems()) flags.push_back(e.enabled);
    return flags;
  }

  SimDesktop desktop;
  SimClient& client = desktop.addClient();
  SimApplication& app = SimUI::of(desktop).application(client);
  SimUIDriver driver{desktop, app};
  std::shared_ptr<Delegate> delegate = std::make_shared<Delegate>();
  std::shared_ptr<ui::Menu> menu;
  std::shared_ptr<ui::StatusItem> statusItem;
  Model model;
};

TEST_F(SimMenusTest, ItemsWithoutTargetAreEnabledByTheResponderChainAsItIsNow) {
  // No window: the application quits, the delegate checks for updates.
  ASSERT_TRUE(driver.openStatusMenu());
  EXPECT_EQ(enabled(), (std::vector<bool>{false, false, true, true}));
  driver.closeMenu();

  // A key window whose text field has the focus: copy and close too.
  auto window = makeForm();
  app.activate();
  window->makeKeyAndOrderFront();
  driver.type("Form", "Name", "");
  ASSERT_TRUE(driver.openStatusMenu());
  EXPECT_EQ(enabled(), (std::vector<bool>{true, true, true, true}));
  driver.closeMenu();

  // The focus on the button: no text field answers copy; a window without close button does
  // not answer close.
  driver.pressKey({Verb::focusNext, ""});
  window->setStyleMask(ui::StyleMask::titled);
  driver.openStatusMenu();
  EXPECT_EQ(enabled(), (std::vector<bool>{false, false, true, true}));

  // Its own flags, once automatic enabling is off.
  driver.closeMenu();
  menu->setAutoenablesItems(false);
  for (const auto& i : menu->items()) i->setEnabled(true);
  driver.openStatusMenu();
  EXPECT_EQ(enabled(), (std::vector<bool>{true, true, true, true}));
}

TEST_F(SimMenusTest, ChoosingClosesTheMenuThenTheActionReachesItsResponder) {
  auto window = makeForm();
  app.activate();
  window->makeKeyAndOrderFront();
  EXPECT_TRUE(driver.chooseMenuItem({"Check for Updates…"}));
  EXPECT_FALSE(driver.isMenuOpen());
  EXPECT_EQ(delegate->heard, std::vector<std::string>{"checkForUpdates:"});
  EXPECT_TRUE(driver.chooseMenuItem({"Close Window"}));
  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(driver.chooseMenuItem({"Close Window"}));  // disabled now
  EXPECT_TRUE(driver.isMenuOpen());
  EXPECT_THROW(driver.chooseMenuItem({"Missing"}), std::out_of_range);
  driver.closeMenu();
  EXPECT_TRUE(driver.chooseMenuItem({"Quit Palewick"}));
  EXPECT_TRUE(app.isTerminated());
  EXPECT_EQ(delegate->heard.back(), "will terminate");
}

TEST_F(SimMenusTest, KeysWhileTheMenuIsOpenGoToItFirst) {
  auto window = makeForm();
  app.activate();
  window->makeKeyAndOrderFront();
  driver.openStatusMenu();
  // Arrows move over the enabled items (copy is not, no text field has the focus), Return
  // chooses.
  driver.pressKey({Verb::stepDown, ""});
  driver.pressKey({Verb::stepDown, ""});
  driver.pressKey({Verb::stepDown, ""});  // round to "Close Window"
  driver.pressKey({Verb::submit, ""});
  EXPECT_FALSE(driver.isMenuOpen());
  EXPECT_FALSE(window->isVisible());

  // A key no item of the open menu has does nothing, even one the window would take.
  window->makeKeyAndOrderFront();
  menu->removeAllItems();
  menu->addItem(item("Quit Palewick", "terminate:", "q"));
  driver.openStatusMenu();
  EXPECT_TRUE(driver.pressKey({Verb::command, "w"}));
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(driver.isMenuOpen());
  driver.pressKey({Verb::cancel, ""});
  EXPECT_FALSE(driver.isMenuOpen());
  EXPECT_FALSE(app.isTerminated());
  driver.openStatusMenu();
  driver.pressKey({Verb::command, "q"});
  EXPECT_TRUE(app.isTerminated());
}

// The test driver's keys take the terminal's way: the status menu key and the menu bar key too.
TEST_F(SimMenusTest, TheStatusMenuKeyAndTheMenuBarKeyOpenTheirMenusAsInTheTerminal) {
  EXPECT_FALSE(driver.pressKey({Verb::openMenuBar, ""})) << "no main menu";
  EXPECT_TRUE(driver.pressKey({Verb::openStatusMenu, ""}));
  EXPECT_TRUE(driver.isMenuOpen());
  driver.pressKey({Verb::cancel, ""});

  auto main = std::make_shared<ui::Menu>();
  auto appMenu = item("", "");
  appMenu->setSubmenu(menu);
  main->addItem(appMenu);
  app.setMainMenu(main);
  EXPECT_FALSE(driver.pressKey({Verb::openMenuBar, ""})) << "the main menu shows only while active";
  app.activate();
  EXPECT_TRUE(driver.pressKey({Verb::openMenuBar, ""}));
  EXPECT_EQ(app.openMainMenuIndex(), 0u);
}

TEST_F(SimMenusTest, WithoutTheSymbolTheStatusButtonHasNoImageAndKeepsItsToolTipAndMenu) {
  for (const bool available : {true, false}) {
    SimUI::of(desktop).setSystemSymbolsAvailable(available);
    auto image = app.systemSymbol("pause.circle", "Palewick");
    EXPECT_EQ(image.has_value(), available);
    if (image) {
      EXPECT_EQ(image->accessibilityDescription, "Palewick");
      image->isTemplate = true;
    }
    auto item = app.statusBar().statusItem(ui::StatusItem::variableLength);
    item->button().image = image;
    item->button().toolTip = "Palewick";
    item->setMenu(menu);
    EXPECT_EQ(item->length(), -1);
    EXPECT_EQ(item->button().toolTip, "Palewick");
    EXPECT_EQ(item->button().image.has_value(), available);
    app.statusBar().removeStatusItem(item);
  }
  EXPECT_EQ(app.statusBar().items().size(), 1u);
  EXPECT_TRUE(driver.openStatusMenu());
}

// What pictures of the screen show in the menu bar: every status item, and the main menu's titles
// while its application is active.
TEST_F(SimMenusTest, TheMenuBarOfPicturesShowsTheActiveMainMenuAndTheStatusItems) {
  statusItem->button().image = app.systemSymbol("pause.circle", "Palewick");
  auto main = std::make_shared<ui::Menu>();
  auto appMenu = item("", "");
  appMenu->setSubmenu(menu);
  main->addItem(appMenu);
  auto edit = item("Edit", "");
  edit->setSubmenu(std::make_shared<ui::Menu>("Edit"));
  main->addItem(edit);
  app.setMainMenu(main);

  SimMenuBar bar = SimMenuBar::of(desktop);
  ASSERT_EQ(bar.statusItems.size(), 1u);
  EXPECT_EQ(bar.statusItems[0].symbol, "pause.circle");
  EXPECT_EQ(bar.statusItems[0].title, "Palewick");
  EXPECT_EQ(std::count(bar.menus.begin(), bar.menus.end(), "Edit"), 0) << "not active";
  app.activate();
  bar = SimMenuBar::of(desktop);
  ASSERT_EQ(bar.menus.size(), 2u);
  EXPECT_EQ(bar.menus[1], "Edit");
}

}  // namespace
}  // namespace palewick
