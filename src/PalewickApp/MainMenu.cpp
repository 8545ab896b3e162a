#include "PalewickApp/MainMenu.h"

#include <string>

namespace palewick {

namespace {

std::shared_ptr<ui::MenuItem> item(std::string_view title, std::string_view action,
                                   std::string_view key, ui::Responder* target = nullptr) {
  auto made =
      std::make_shared<ui::MenuItem>(std::string(title), std::string(action), std::string(key));
  made->setTarget(target);
  return made;
}

}  // namespace

std::shared_ptr<ui::Menu> MainMenu::make(ui::Responder& delegate) {
  auto applicationMenu = std::make_shared<ui::Menu>();
  applicationMenu->addItem(item("About Palewick", "showAbout", "", &delegate));
  applicationMenu->addItem(item("Check for Updates\u2026", "checkForUpdates:", "", &delegate));
  applicationMenu->addItem(item("Settings\u2026", "showSettings", ",", &delegate));
  applicationMenu->addItem(item("Close Window", "performClose:", "w"));
  applicationMenu->addItem(item("Quit Palewick", "terminate:", "q"));

  auto editMenu = std::make_shared<ui::Menu>("Edit");
  for (const auto& command : editCommands) {
    editMenu->addItem(item(command.title, command.action, command.key));
  }

  auto mainMenu = std::make_shared<ui::Menu>();
  for (auto& submenu : {applicationMenu, editMenu}) {
    auto holder = item("", "", "");
    holder->setSubmenu(submenu);
    mainMenu->addItem(std::move(holder));
  }
  return mainMenu;
}

}  // namespace palewick
