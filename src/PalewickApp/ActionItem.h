#pragma once

// A menu item that runs a stored action when chosen: its target is the item itself and its
// action "run". The handler holds what it acts on, as it was when the menu was built. Main
// thread only.

#include <functional>
#include <string>
#include <string_view>

#include "Platform/UI/Menu.h"

namespace palewick {

class ActionItem final : public ui::MenuItem {
 public:
  // Titled `title`, without key equivalent, with a check mark when `checked`.
  ActionItem(std::string title, bool checked, std::function<void()> handler);
  ActionItem(const ActionItem&) = delete;
  ActionItem& operator=(const ActionItem&) = delete;

  // The item's action.
  void run();

  bool respondsTo(std::string_view action) const override { return action == "run"; }
  void perform(std::string_view action, ui::MenuItem* sender) override;

  std::function<void()> handler;
};

}  // namespace palewick
