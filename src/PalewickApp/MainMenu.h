#pragma once

// The application's main menu, shown while the application is active: the application menu
// (About, the update check, the settings, closing the key window and quitting) and the Edit menu,
// whose standard commands reach the focused text field of the key window through the responder
// chain. Each of the two is the submenu of an untitled item of the main menu. Built once at
// start-up and never changed; nobody validates the delegate's items, so they are always
// enabled. Main thread.

#include <array>
#include <memory>
#include <string_view>

#include "Platform/UI/Menu.h"

namespace palewick {

class MainMenu {
 public:
  // An item: its title, action and key equivalent (typed with Command; upper case: with Shift).
  struct Command {
    std::string_view title;
    std::string_view action;
    std::string_view key;
  };

  // The Edit menu, in order; every item goes to the first responder.
  static constexpr std::array<Command, 6> editCommands{{
      {"Undo", "undo:", "z"},
      {"Redo", "redo:", "Z"},
      {"Cut", "cut:", "x"},
      {"Copy", "copy:", "c"},
      {"Paste", "paste:", "v"},
      {"Select All", "selectAll:", "a"},
  }};

  // The application menu's first three items ("About Palewick", "Check for Updates…",
  // "Settings…") target `delegate`, which outlives the menu; "Close Window" and "Quit Palewick"
  // go to the first responder.
  static std::shared_ptr<ui::Menu> make(ui::Responder& delegate);
};

}  // namespace palewick
