#pragma once

// The user-interface side of the simulated desktop: one application object per client, made
// when first asked for, and the general pasteboard they share. As a process becomes frontmost,
// its application hears that it became active; as a client ends, its menus and status items
// leave the menu bar. It tells pictures of the screen what the menu bar shows: the active
// application's main menu and every running application's status items. Added to a desktop with
// `SimUI::of(desktop)` (which adds it the first time). Main thread.

#include <map>
#include <memory>

#include "Platform/Sim/DesktopComponent.h"
#include "Platform/Sim/SimApplication.h"
#include "Platform/Sim/SimMenuBar.h"
#include "Platform/UI/Pasteboard.h"

namespace palewick {

class SimDesktop;

class SimUI final : public DesktopComponent, public MenuBarContents {
 public:
  explicit SimUI(SimDesktop& desktop) : desktop_(desktop) {}
  // The desktop's, added on first use.
  static SimUI& of(SimDesktop& desktop);

  SimApplication& application(SimClient& client);
  SimApplication* application(ClientId client) const;
  ui::UIServices services(SimClient& client) { return {application(client), pasteboard_}; }
  ui::Pasteboard& pasteboard() { return pasteboard_; }
  // Whether the system has its symbols (an older system has not: images by symbol name are
  // then absent).
  bool systemSymbolsAvailable() const { return symbols_; }
  void setSystemSymbolsAvailable(bool available) { symbols_ = available; }

  void processActivating(SimProcess& process) override;
  void clientEnding(ClientId client) override;
  void fillMenuBar(SimMenuBar& bar) const override;

 private:
  SimDesktop& desktop_;
  ui::Pasteboard pasteboard_;
  bool symbols_ = true;
  std::map<ClientId, std::unique_ptr<SimApplication>> applications_;
};

}  // namespace palewick
