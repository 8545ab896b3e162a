#include "Platform/Sim/SimUIDriver.h"

#include <exception>
#include <stdexcept>

#include "Platform/UI/KeyDispatch.h"

namespace palewick {

SimWindow& SimUIDriver::window(std::string_view title) {
  if (auto* w = application_.window(title)) return *w;
  throw std::out_of_range("no window \"" + std::string(title) + "\"");
}

bool SimUIDriver::hasWindow(std::string_view title) {
  idle();
  return application_.window(title) != nullptr;
}

std::vector<SimUIDriver::Element> SimUIDriver::elements(std::string_view title) {
  idle();
  auto& w = window(title);
  return w.contentView().elements(w.contentSize());
}

std::optional<SimUIDriver::Element> SimUIDriver::find(std::string_view title,
                                                      std::string_view label,
                                                      std::string_view role) {
  for (auto& e : elements(title)) {
    if (e.label == label && (role.empty() || e.role == role)) return e;
  }
  return std::nullopt;
}

SimUIDriver::Element SimUIDriver::element(std::string_view title, std::string_view label,
                                          std::string_view role) {
  auto found = find(title, label, role);
  if (!found) {
    throw std::out_of_range("no element \"" + std::string(label) + "\" in \"" + std::string(title) +
                            "\"");
  }
  return *found;
}

std::string SimUIDriver::text(std::string_view title) {
  idle();
  return window(title).render().text();
}

ui::HostingView& SimUIDriver::laidOut(std::string_view title) {
  auto& w = window(title);
  w.contentView().layout(w.contentSize());
  return w.contentView();
}

void SimUIDriver::press(std::string_view title, std::string_view label, std::string_view role) {
  const auto e = element(title, label, role);
  act([&] {
    auto& view = laidOut(title);
    if (view.focus(e.key)) view.press();
  });
}

void SimUIDriver::type(std::string_view title, std::string_view label, std::string_view text) {
  const auto e = element(title, label, "textField");
  act([&] {
    auto& view = laidOut(title);
    if (view.focusedKey() != e.key) view.focus(e.key);
    view.typeText(text);
  });
}

void SimUIDriver::submit(std::string_view title, std::string_view label) {
  const auto e = element(title, label, {});
  act([&] {
    auto& view = laidOut(title);
    if (view.focus(e.key)) view.submit();
  });
}

void SimUIDriver::choose(std::string_view title, std::string_view label, std::int64_t index) {
  const auto e = element(title, label, {});
  act([&] { laidOut(title).choose(e.key, index); });
}

void SimUIDriver::step(std::string_view title, std::string_view label, int delta) {
  const auto e = element(title, label, {});
  act([&] {
    auto& view = laidOut(title);
    if (view.focus(e.key)) view.step(delta);
  });
}

void SimUIDriver::setDate(std::string_view title, std::string_view label, Date date) {
  const auto e = element(title, label, "datePicker");
  act([&] { laidOut(title).setDate(e.key, date); });
}

void SimUIDriver::selectRow(std::string_view title, std::string_view rowLabel) {
  const auto e = element(title, rowLabel, "row");
  act([&] { laidOut(title).selectRow(e.key); });
}

std::optional<std::string> SimUIDriver::copyText(std::string_view title, std::string_view label) {
  const auto e = element(title, label, {});
  return act([&]() -> std::optional<std::string> {
    auto& view = laidOut(title);
    if (!view.selectText(e.key)) return std::nullopt;
    view.copy();
    return application_.pasteboard().string();
  });
}

void SimUIDriver::scroll(std::string_view title, double points) {
  act([&] {
    auto& w = window(title);
    const auto key = ui::KeyDispatch::scrollTarget(w.contentView(), w.contentSize());
    if (key) w.contentView().scroll(*key, points);
  });
}

double SimUIDriver::scrollOffset(std::string_view title) {
  idle();
  auto& w = window(title);
  const auto key = ui::KeyDispatch::scrollTarget(w.contentView(), w.contentSize());
  return key ? w.contentView().scrollOffset(*key) : 0;
}

void SimUIDriver::answerDialog(std::string_view title, std::string_view button) {
  idle();
  auto& w = window(title);
  for (const auto& e : w.contentView().elements(w.contentSize())) {
    if (e.inDialog && e.role == "button" && e.label == button) {
      act([&] {
        auto& view = laidOut(title);
        if (view.focus(e.key)) view.press();
      });
      return;
    }
  }
  throw std::out_of_range("no dialog button \"" + std::string(button) + "\"");
}

bool SimUIDriver::close(std::string_view title) {
  return act([&] { return window(title).userClose(); });
}

bool SimUIDriver::zoom(std::string_view title) {
  return act([&] { return window(title).userZoom(); });
}

bool SimUIDriver::move(std::string_view title, Point origin) {
  return act([&] { return window(title).userMove(origin); });
}

bool SimUIDriver::resize(std::string_view title, Size contentSize) {
  return act([&] { return window(title).userResize(contentSize); });
}

void SimUIDriver::click(std::string_view title) {
  act([&] {
    auto& w = window(title);
    application_.activate();
    w.makeKeyAndOrderFront();
  });
}

bool SimUIDriver::pressKey(const ui::KeyAction& key) {
  return act([&] { return application_.performKey(key); });
}

bool SimUIDriver::openStatusMenu() {
  return act([&] {
    bool opened = false;
    application_.onMainThread([&] { opened = application_.openStatusMenu(); });
    return opened;
  });
}

std::vector<SimUIDriver::MenuEntry> SimUIDriver::menuItems(const std::vector<std::string>& path) {
  return act([&] {
    auto& menus = application_.menus();
    if (!menus.isOpen()) throw std::out_of_range("no menu is open");
    bool reached = true;
    if (!path.empty()) application_.onMainThread([&] { reached = menus.choose(path); });
    if (!reached) throw std::out_of_range("menu item \"" + path.back() + "\" is disabled");
    std::vector<MenuEntry> entries;
    for (const auto& item : menus.levels().back().menu->items()) {
      entries.push_back({.title = item->title(),
                         .enabled = item->isEnabled(),
                         .checked = item->state() == ui::ControlStateValue::on,
                         .keyEquivalent = item->keyEquivalentText(),
                         .hasSubmenu = item->hasSubmenu(),
                         .isSeparator = item->isSeparatorItem()});
    }
    return entries;
  });
}

bool SimUIDriver::chooseMenuItem(const std::vector<std::string>& path) {
  return act([&] {
    auto& menus = application_.menus();
    bool chosen = false;
    application_.onMainThread([&] {
      if (!menus.isOpen() && !application_.openStatusMenu()) {
        throw std::out_of_range("no status menu");
      }
      chosen = menus.choose(path);
    });
    return chosen;
  });
}

bool SimUIDriver::chooseMainMenuItem(std::string_view menu, const std::string& item) {
  return act([&] {
    bool chosen = false;
    application_.onMainThread([&] {
      const auto main = application_.mainMenu();
      if (!main || !application_.isActive()) return;
      for (const auto& top : main->items()) {
        if (!top->hasSubmenu() || top->submenu()->title() != menu) continue;
        auto& menus = application_.menus();
        menus.open(top->submenu());
        const std::string path[] = {item};
        chosen = menus.choose(path);
        if (!chosen) menus.close();
        return;
      }
      throw std::out_of_range("no menu \"" + std::string(menu) + "\" in the main menu");
    });
    return chosen;
  });
}

void SimUIDriver::closeMenu() {
  act([&] { application_.menus().close(); });
}

void SimUIDriver::pressKeys(std::span<const ui::KeyAction> keys) {
  for (const auto& key : keys) pressKey(key);
}

}  // namespace palewick
