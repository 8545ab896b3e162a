#include "Platform/UI/Menu.h"

#include <cctype>

namespace palewick::ui {

Responder* ResponderChain::firstResponding(std::string_view action) const {
  for (auto* responder : responders) {
    if (responder && responder->respondsTo(action)) return responder;
  }
  return nullptr;
}

MenuItem::MenuItem(std::string title, std::string action, std::string keyEquivalent)
    : title_(std::move(title)),
      action_(std::move(action)),
      keyEquivalent_(std::move(keyEquivalent)) {}

std::shared_ptr<MenuItem> MenuItem::separatorItem() {
  auto item = std::make_shared<MenuItem>("", "", "");
  item->separator_ = true;
  item->enabled_ = false;
  return item;
}

bool MenuItem::hasShift() const {
  return keyEquivalent_.size() == 1 &&
         std::isupper(static_cast<unsigned char>(keyEquivalent_[0])) != 0;
}

std::string MenuItem::keyEquivalentText() const {
  if (keyEquivalent_.empty()) return {};
  std::string key = keyEquivalent_;
  if (key.size() == 1) key[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(key[0])));
  return (hasShift() ? "⇧⌘" : "⌘") + key;
}

void MenuItem::setSubmenu(std::shared_ptr<Menu> submenu) { submenu_ = std::move(submenu); }

bool MenuItem::validate(const ResponderChain& chain) const {
  if (separator_) return false;
  if (submenu_) return true;
  if (action_.empty()) return false;
  const Responder* to = target_ ? target_ : chain.firstResponding(action_);
  return to && to->respondsTo(action_) && to->validateMenuItem(*this);
}

bool MenuItem::sendAction(const ResponderChain& chain) {
  if (action_.empty()) return false;
  Responder* to = target_ ? target_ : chain.firstResponding(action_);
  if (!to || !to->respondsTo(action_)) return false;
  to->perform(action_, this);
  return true;
}

Menu::~Menu() {
  for (const auto& item : items_) item->menu_ = nullptr;
}

void Menu::addItem(std::shared_ptr<MenuItem> item) {
  if (item->menu_) return;  // already in a menu
  item->menu_ = this;
  // Most menus hold a few items: room for them at once rather than growing one by one.
  if (items_.empty()) items_.reserve(4);
  items_.push_back(std::move(item));
}

void Menu::removeAllItems() {
  for (const auto& item : items_) item->menu_ = nullptr;
  items_.clear();
}

MenuItem* Menu::item(std::string_view withTitle) const {
  for (const auto& item : items_) {
    if (!item->isSeparatorItem() && item->title() == withTitle) return item.get();
  }
  return nullptr;
}

void Menu::update(const ResponderChain& chain) {
  if (const auto d = delegate()) d->menuNeedsUpdate(*this);
  enableItems(chain);
}

void Menu::enableItems(const ResponderChain& chain) {
  if (!autoenables_) return;
  for (const auto& item : items_) item->setEnabled(item->validate(chain));
}

std::shared_ptr<MenuItem> Menu::itemForKeyEquivalent(std::string_view key,
                                                     const ResponderChain& chain) {
  enableItems(chain);
  for (const auto& item : items_) {
    if (item->isSeparatorItem() || !item->isEnabled()) continue;
    if (item->submenu()) {
      if (auto found = item->submenu()->itemForKeyEquivalent(key, chain)) return found;
      continue;
    }
    if (!key.empty() && item->keyEquivalent() == key) return item;
  }
  return nullptr;
}

}  // namespace palewick::ui
