#include "Platform/UI/MenuTracking.h"

#include <stdexcept>

namespace palewick::ui {

namespace {

bool selectable(const MenuItem& item) { return !item.isSeparatorItem() && item.isEnabled(); }

}  // namespace

void MenuTracking::push(std::shared_ptr<Menu> menu) {
  menu->update(chain_());
  Level level{std::move(menu), std::nullopt};
  const auto& items = level.menu->items();
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (selectable(*items[i])) {
      level.highlighted = i;
      break;
    }
  }
  levels_.push_back(std::move(level));
}

void MenuTracking::open(std::shared_ptr<Menu> menu) {
  close();
  push(std::move(menu));
}

void MenuTracking::step(int direction) {
  if (levels_.empty()) return;
  auto& level = levels_.back();
  const auto& items = level.menu->items();
  const auto count = static_cast<std::ptrdiff_t>(items.size());
  if (count == 0) return;
  std::ptrdiff_t at = level.highlighted ? static_cast<std::ptrdiff_t>(*level.highlighted)
                                        : (direction > 0 ? -1 : count);
  for (std::ptrdiff_t tried = 0; tried < count; ++tried) {
    at = (at + direction + count) % count;
    if (selectable(*items[static_cast<std::size_t>(at)])) {
      level.highlighted = static_cast<std::size_t>(at);
      return;
    }
  }
}

void MenuTracking::moveDown() { step(1); }
void MenuTracking::moveUp() { step(-1); }

bool MenuTracking::enterSubmenu() {
  if (levels_.empty() || !levels_.back().highlighted) return false;
  const auto item = levels_.back().menu->items()[*levels_.back().highlighted];
  if (!item->submenu() || !item->isEnabled()) return false;
  push(item->submenu());
  return true;
}

bool MenuTracking::leaveSubmenu() {
  if (levels_.size() < 2) return false;
  levels_.pop_back();
  return true;
}

bool MenuTracking::choose(const std::shared_ptr<MenuItem>& item) {
  if (!selectable(*item)) return false;
  if (item->submenu()) {
    push(item->submenu());
    return true;
  }
  // The menu closes before the action runs; the item stays alive while it does.
  const auto keep = item;  // NOLINT(performance-unnecessary-copy-initialization)
  close();
  keep->sendAction(chain_());
  return true;
}

bool MenuTracking::chooseHighlighted() {
  if (levels_.empty() || !levels_.back().highlighted) return false;
  return choose(levels_.back().menu->items()[*levels_.back().highlighted]);
}

bool MenuTracking::choose(std::span<const std::string> path) {
  if (levels_.empty()) throw std::out_of_range("no menu is open");
  levels_.resize(1);
  for (std::size_t i = 0; i < path.size(); ++i) {
    auto& level = levels_.back();
    const auto& items = level.menu->items();
    std::optional<std::size_t> found;
    for (std::size_t j = 0; j < items.size(); ++j) {
      if (!items[j]->isSeparatorItem() && items[j]->title() == path[i]) {
        found = j;
        break;
      }
    }
    if (!found) throw std::out_of_range("no menu item \"" + path[i] + "\"");
    const auto item = items[*found];
    if (!selectable(*item)) return false;
    level.highlighted = *found;
    if (i + 1 < path.size() && !item->submenu()) {
      throw std::out_of_range("menu item \"" + path[i] + "\" has no submenu");
    }
    choose(item);
  }
  return true;
}

bool MenuTracking::performKeyEquivalent(std::string_view key) {
  if (levels_.empty()) return false;
  const auto item = levels_.front().menu->itemForKeyEquivalent(key, chain_());
  if (!item) return false;
  return choose(item);
}

}  // namespace palewick::ui
