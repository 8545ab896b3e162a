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

}  // namespace palewick
