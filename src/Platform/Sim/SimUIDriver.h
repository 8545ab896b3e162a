#pragma once

// Drives the windows of one simulated application the way a person would, for tests: reads a
// window's elements and rendered text, acts on an element found by its label (and role), gives
// the answers of modals before they open, and works the windows' title bars. Every call first
// and last runs the main run loop until nothing more is due (virtual time does not move), so
// what the action caused has happened when it returns. Windows are named by their title. A
// call on a window or element that is not there throws std::out_of_range; a modal opened with
// no answer throws UnansweredModal out of the call that caused it. Main thread.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Sim/SimApplication.h"
#include "Platform/Sim/SimDesktop.h"
#include "Platform/UI/KeyMap.h"

namespace palewick {

class SimUIDriver {
 public:
  using Element = ui::HostingView::Element;

  SimUIDriver(SimDesktop& desktop, SimApplication& application)
      : desktop_(desktop), application_(application) {}

  void idle() { desktop_.settle(); }

  // Windows.
  SimWindow& window(std::string_view title);
  bool hasWindow(std::string_view title);  // shown or hidden, not released
  std::vector<Element> elements(std::string_view window);
  std::optional<Element> find(std::string_view window, std::string_view label,
                              std::string_view role = {});
  std::string text(std::string_view window);  // the rendered window

  // Elements, found by label (and role when given).
  void press(std::string_view window, std::string_view label, std::string_view role = {});
  void type(std::string_view window, std::string_view label, std::string_view text);
  void submit(std::string_view window, std::string_view label);
  void choose(std::string_view window, std::string_view label, std::int64_t index);
  void step(std::string_view window, std::string_view label, int delta);
  void setDate(std::string_view window, std::string_view label, Date date);
  void selectRow(std::string_view window, std::string_view rowLabel);
  // Selects the whole of a selectable text and copies it: the pasteboard's text after.
  std::optional<std::string> copyText(std::string_view window, std::string_view label);
  // Scrolls the scroll view, form or list that pages move (see KeyDispatch).
  void scroll(std::string_view window, double points);
  double scrollOffset(std::string_view window);
  // A shown confirmation dialog's button.
  void answerDialog(std::string_view window, std::string_view button);

  // Modals: the answer is given before the modal opens.
  void answerAlert(std::string button) { application_.answerAlert(std::move(button)); }
  void answerOpenPanel(std::optional<std::filesystem::path> item) {
    application_.answerOpenPanel(std::move(item));
  }

  // Title bars and the mouse; false when the window's style refuses.
  bool close(std::string_view window);
  bool zoom(std::string_view window);
  bool move(std::string_view window, Point origin);
  bool resize(std::string_view window, Size contentSize);
  // A click on the window: the application becomes active and the window key and front.
  void click(std::string_view window);

  // Keys as the terminal reads them, routed as the terminal routes them
  // (SimApplication::performKey); false for a key nothing handled.
  bool pressKey(const ui::KeyAction& key);
  void pressKeys(std::span<const ui::KeyAction> keys);

  // Menus. An item of the open menu as a person sees it.
  struct MenuEntry {
    std::string title;
    bool enabled = false;
    bool checked = false;
    std::string keyEquivalent;  // "⌘Q", "⇧⌘Z"; empty: none
    bool hasSubmenu = false;
    bool isSeparator = false;
  };
  // A click on the status item: its menu opens (updated by its delegate); false without one.
  bool openStatusMenu();
  bool isMenuOpen() { return application_.menus().isOpen(); }
  // The items of the open menu, or of the submenu reached along `path` (opened on the way).
  std::vector<MenuEntry> menuItems(const std::vector<std::string>& path = {});
  // Chooses the item at the end of `path` in the open menu, opening the status item's menu
  // first when none is open; false when an item on the way is disabled. A missing title
  // throws std::out_of_range.
  bool chooseMenuItem(const std::vector<std::string>& path);
  void closeMenu();
  // Chooses `item` in the main menu's submenu titled `menu` ("" the application menu, "Edit"),
  // as a person does in the menu bar; false when the application is not active (its main menu is
  // not shown) or has none, or the item is disabled. A missing title throws std::out_of_range.
  bool chooseMainMenuItem(std::string_view menu, const std::string& item);

  const std::vector<std::string>& events() const { return application_.events(); }

 private:
  template <class Action>
  auto act(Action action) {
    idle();
    struct Settle {
      SimUIDriver& driver;
      ~Settle() noexcept(false) {
        if (std::uncaught_exceptions() == 0) driver.idle();
      }
    } settle{*this};
    return action();
  }
  Element element(std::string_view window, std::string_view label, std::string_view role);
  // The window's content, laid out at its size (a redraw drops the layout).
  ui::HostingView& laidOut(std::string_view window);

  SimDesktop& desktop_;
  SimApplication& application_;
};

}  // namespace palewick
