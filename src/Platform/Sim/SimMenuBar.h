#pragma once

// What the menu bar at the top of the primary screen shows: the front application's menus (its
// name, or the titles of its main menu while it is active) and the status items of the running
// applications. The desktop knows only the front application's name; a component that knows
// the applications' menus and status items (the user-interface side) fills in the rest through
// MenuBarContents. Read for pictures of the screen; main thread.

#include <string>
#include <vector>

namespace palewick {

class SimDesktop;

struct SimMenuBar {
  // A status item shows its symbol image when it has one, else its title.
  struct StatusItem {
    std::string symbol;
    std::string title;
  };
  std::vector<std::string> menus;
  std::vector<StatusItem> statusItems;  // right to left

  static SimMenuBar of(SimDesktop& desktop);
};

// A desktop component that knows more of the menu bar than the desktop does.
class MenuBarContents {
 public:
  virtual ~MenuBarContents() = default;
  virtual void fillMenuBar(SimMenuBar& bar) const = 0;
};

}  // namespace palewick
