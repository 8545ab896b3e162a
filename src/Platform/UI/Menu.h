#pragma once

// Menus and their items, and the responders their actions reach. An item has a title, an
// action (a selector such as "terminate:"; empty: none), a target (null: the responder chain
// decides), a key equivalent typed with Command ("q"; an upper-case letter means Shift as well,
// "Z" is Shift-Command-Z; no other modifiers), a check mark, its own enabled flag and an
// optional submenu; a separator is an item of its own kind. A menu with automatic enabling
// (the default) sets each item's flag as it opens: a separator and an item without action are
// disabled, a submenu item is enabled, an item with a target asks that target, one without asks
// the first responder of the chain that has the action. With automatic enabling off every item
// keeps the flag it was given. The delegate hears of the menu before each opening, while it can
// still change the items. Main thread only.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace palewick::ui {

class Menu;
class MenuItem;

// What an action can be sent to: a text field, a window, the application, its delegate, an
// item that runs its own action.
class Responder {
 public:
  virtual ~Responder() = default;
  // Whether it has the action's method.
  virtual bool respondsTo(std::string_view action) const {
    static_cast<void>(action);
    return false;
  }
  // Whether an item with this action is enabled now; asked only of one that responds.
  virtual bool validateMenuItem(const MenuItem& item) const {
    static_cast<void>(item);
    return true;
  }
  // Carries the action out; the sender is the item chosen (null: none).
  virtual void perform(std::string_view action, MenuItem* sender) {
    static_cast<void>(action);
    static_cast<void>(sender);
  }
};

// The responders an action without target is offered to, first to last: the key window's
// focused text field, the key window, the application, the application's delegate.
struct ResponderChain {
  std::vector<Responder*> responders;
  // The first that has `action`; null when none.
  Responder* firstResponding(std::string_view action) const;
};

enum class ControlStateValue { off, on };

class MenuItem : public Responder {
 public:
  MenuItem(std::string title, std::string action, std::string keyEquivalent);
  // The platform's standard separator.
  static std::shared_ptr<MenuItem> separatorItem();

  const std::string& title() const { return title_; }
  void setTitle(std::string title) { title_ = std::move(title); }
  const std::string& action() const { return action_; }
  void setAction(std::string action) { action_ = std::move(action); }
  // Not owned; null: the responder chain.
  Responder* target() const { return target_; }
  void setTarget(Responder* target) { target_ = target; }
  const std::string& keyEquivalent() const { return keyEquivalent_; }
  void setKeyEquivalent(std::string key) { keyEquivalent_ = std::move(key); }
  // Shift is part of the key equivalent: an upper-case letter.
  bool hasShift() const;
  // The key equivalent as shown ("⌘Q", "⇧⌘Z"); empty when there is none.
  std::string keyEquivalentText() const;
  ControlStateValue state() const { return state_; }
  void setState(ControlStateValue state) { state_ = state; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  bool isSeparatorItem() const { return separator_; }
  bool hasSubmenu() const { return submenu_ != nullptr; }
  const std::shared_ptr<Menu>& submenu() const { return submenu_; }
  void setSubmenu(std::shared_ptr<Menu> submenu);
  // The menu holding the item (not owned), null when in none.
  Menu* menu() const { return menu_; }

  // Whether the item would be enabled by automatic enabling with `chain`.
  bool validate(const ResponderChain& chain) const;
  // Sends the action to the target, or to the chain's first responder that has it; false when
  // nobody took it.
  bool sendAction(const ResponderChain& chain);

 private:
  friend class Menu;
  std::string title_;
  std::string action_;
  std::string keyEquivalent_;
  Responder* target_ = nullptr;
  ControlStateValue state_ = ControlStateValue::off;
  bool enabled_ = true;
  bool separator_ = false;
  std::shared_ptr<Menu> submenu_;
  Menu* menu_ = nullptr;
};

class MenuDelegate {
 public:
  virtual ~MenuDelegate() = default;
  // Before the menu opens: the items may be changed.
  virtual void menuNeedsUpdate(Menu& menu) { static_cast<void>(menu); }
};

class Menu {
 public:
  explicit Menu(std::string title = {}) : title_(std::move(title)) {}
  Menu(const Menu&) = delete;
  Menu& operator=(const Menu&) = delete;
  ~Menu();

  const std::string& title() const { return title_; }
  const std::vector<std::shared_ptr<MenuItem>>& items() const { return items_; }
  std::size_t numberOfItems() const { return items_.size(); }
  // An item is in one menu at a time.
  void addItem(std::shared_ptr<MenuItem> item);
  // Room for `count` items in all, for a menu about to be given many.
  void reserve(std::size_t count) { items_.reserve(count); }
  void removeAllItems();
  // The first item with that title, null when none.
  MenuItem* item(std::string_view withTitle) const;

  bool autoenablesItems() const { return autoenables_; }
  void setAutoenablesItems(bool on) { autoenables_ = on; }
  // Held weakly.
  void setDelegate(std::weak_ptr<MenuDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<MenuDelegate> delegate() const { return delegate_.lock(); }

  // As the menu opens: the delegate's update, then automatic enabling (when on).
  void update(const ResponderChain& chain);
  // Automatic enabling alone (when on).
  void enableItems(const ResponderChain& chain);

  // The enabled item of this menu or its submenus with key equivalent `key` (as typed with
  // Command, "Z" with Shift), null when none.
  std::shared_ptr<MenuItem> itemForKeyEquivalent(std::string_view key, const ResponderChain& chain);

 private:
  std::string title_;
  std::vector<std::shared_ptr<MenuItem>> items_;
  bool autoenables_ = true;
  std::weak_ptr<MenuDelegate> delegate_;
};

}  // namespace palewick::ui
