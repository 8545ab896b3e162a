#include "Platform/Sim/SimUI.h"

#include "Platform/Sim/SimDesktop.h"

namespace palewick {

SimUI& SimUI::of(SimDesktop& desktop) {
  if (auto* found = desktop.find<SimUI>()) return *found;
  return desktop.add(std::make_unique<SimUI>(desktop));
}

SimApplication& SimUI::application(SimClient& client) {
  auto& slot = applications_[client.id()];
  if (!slot) slot = std::make_unique<SimApplication>(desktop_, client, pasteboard_);
  return *slot;
}

SimApplication* SimUI::application(ClientId client) const {
  const auto it = applications_.find(client);
  return it == applications_.end() ? nullptr : it->second.get();
}

void SimUI::processActivating(SimProcess& process) {
  for (const auto& [id, app] : applications_) {
    if (!app->isTerminated() && !app->hasEnded() &&
        app->process()->processIdentifier() == process.processIdentifier()) {
      app->becameActive();
    }
  }
}

void SimUI::clientEnding(ClientId client) {
  // The application object stays until the desktop goes: window owners may still hold its
  // windows. Its work and observers go with the client's, and so does what it showed in the
  // menu bar.
  if (auto* application = this->application(client)) application->clientEnded();
}

void SimUI::fillMenuBar(SimMenuBar& bar) const {
  for (const auto& [id, app] : applications_) {
    if (app->isTerminated() || app->hasEnded()) continue;
    if (const auto menu = app->mainMenu(); menu && app->isActive()) {
      // The application's menu under its name, then its other menus' titles.
      bar.menus.resize(1);
      const auto& items = menu->items();
      for (std::size_t i = 1; i < items.size(); ++i) {
        const auto& submenu = items[i]->submenu();
        bar.menus.push_back(submenu && !submenu->title().empty() ? submenu->title()
                                                                 : items[i]->title());
      }
    }
    for (const auto& item : app->statusBar().items()) {
      const auto& image = item->button().image;
      bar.statusItems.push_back({image ? image->symbolName : std::string(),
                                 image ? image->accessibilityDescription : std::string()});
    }
  }
}

}  // namespace palewick
