#pragma once

// The system status bar at the right of the menu bar, and its status items: a button with an
// image and a tool tip, which opens the item's menu when clicked. An image is a system symbol
// by name with its accessibility description; a template image is drawn in the menu bar's
// color. Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/UI/Menu.h"

namespace palewick::ui {

struct SymbolImage {
  std::string symbolName;
  std::string accessibilityDescription;
  bool isTemplate = false;
  bool operator==(const SymbolImage&) const = default;
};

struct StatusBarButton {
  std::optional<SymbolImage> image;
  std::string toolTip;
};

class StatusItem {
 public:
  // The lengths the platform names.
  static constexpr double variableLength = -1, squareLength = -2;

  explicit StatusItem(double length) : length_(length) {}
  double length() const { return length_; }
  StatusBarButton& button() { return button_; }
  const StatusBarButton& button() const { return button_; }
  const std::shared_ptr<Menu>& menu() const { return menu_; }
  void setMenu(std::shared_ptr<Menu> menu) { menu_ = std::move(menu); }

 private:
  double length_;
  StatusBarButton button_;
  std::shared_ptr<Menu> menu_;
};

class StatusBar {
 public:
  // A new item at the left of the application's others; the bar keeps it until removed.
  std::shared_ptr<StatusItem> statusItem(double withLength) {
    items_.push_back(std::make_shared<StatusItem>(withLength));
    return items_.back();
  }
  void removeStatusItem(const std::shared_ptr<StatusItem>& item) { std::erase(items_, item); }
  const std::vector<std::shared_ptr<StatusItem>>& items() const { return items_; }

 private:
  std::vector<std::shared_ptr<StatusItem>> items_;
};

}  // namespace palewick::ui
