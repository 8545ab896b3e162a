#include "PalewickApp/ActionItem.h"

namespace palewick {

ActionItem::ActionItem(std::string title, bool checked, std::function<void()> handler_)
    : ui::MenuItem(std::move(title), "run", ""), handler(std::move(handler_)) {
  setTarget(this);
  setState(checked ? ui::ControlStateValue::on : ui::ControlStateValue::off);
}

void ActionItem::run() {
  if (handler) handler();
}

void ActionItem::perform(std::string_view action, ui::MenuItem*) {
  if (action == "run") run();
}

}  // namespace palewick
