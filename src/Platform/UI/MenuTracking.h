#pragma once

// An open menu and the submenus opened from it, as a person works them: each opened menu is
// updated first (its delegate, then automatic enabling), one enabled item per level is
// highlighted, arrows move the highlight and open or leave a submenu, Return chooses, Escape
// closes. Choosing an enabled item closes every level and then sends its action; a submenu item
// opens its submenu instead. While a menu is open, key equivalents are answered by it (and its
// submenus) first. The responder chain is asked afresh for each update and action. Main thread.

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/UI/Menu.h"

namespace palewick::ui {

class MenuTracking {
 public:
  struct Level {
    std::shared_ptr<Menu> menu;
    std::optional<std::size_t> highlighted;
  };

  explicit MenuTracking(std::function<ResponderChain()> chain) : chain_(std::move(chain)) {}

  bool isOpen() const { return !levels_.empty(); }
  const std::vector<Level>& levels() const { return levels_; }
  // Opens `menu` alone (closing what was open).
  void open(std::shared_ptr<Menu> menu);
  void close() { levels_.clear(); }

  // The highlight of the innermost level: to the next or previous enabled item.
  void moveDown();
  void moveUp();
  // Opens the highlighted submenu; false when the highlight is no submenu item.
  bool enterSubmenu();
  // Closes the innermost submenu; false at the first level.
  bool leaveSubmenu();
  // Return: the highlighted item is chosen, or its submenu opened; false when none.
  bool chooseHighlighted();
  // Along the titles from the first level: each but the last a submenu item, opened; the last
  // chosen (a submenu item: its submenu opened). Throws std::out_of_range when a title is missing;
  // false when an item is disabled (its level stays open).
  bool choose(std::span<const std::string> path);
  // Command-`key` while open; false when no enabled item of the open menus has it.
  bool performKeyEquivalent(std::string_view key);

 private:
  void push(std::shared_ptr<Menu> menu);
  void step(int direction);
  bool choose(const std::shared_ptr<MenuItem>& item);

  std::function<ResponderChain()> chain_;
  std::vector<Level> levels_;
};

}  // namespace palewick::ui
