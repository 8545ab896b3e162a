#pragma once

// Owns the setup window, its model and its refresh timer. The window is made at the first
// `show()` and kept for the life of the process; closing only hides it. While it shows, the
// model refreshes every second, but only while the window is at least partly visible on screen.
// Each close records "SetupSeen" in the user defaults. Held by a shared pointer (it is the
// window's delegate). Main thread.

#include <memory>
#include <vector>

#include "PalewickApp/SetupModel.h"
#include "Platform/PlatformServices.h"
#include "Platform/RunLoop.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Window.h"

namespace palewick {

class SetupWindow final : public ui::WindowDelegate,
                          public std::enable_shared_from_this<SetupWindow> {
 public:
  static constexpr std::string_view seenKey = "SetupSeen";
  static constexpr double refreshInterval = 1.0;

  // `browsers`: the installed catalog browsers, in catalog order.
  SetupWindow(PlatformServices& services, ui::Application& application,
              std::vector<SetupModel::CatalogEntry> browsers);

  // Refreshes, makes the window on first use, starts the refresh timer unless it runs, and
  // brings the window to the front of every application's.
  void show();
  void windowWillClose() override;

  SetupModel& model() { return *model_; }
  const std::shared_ptr<SetupModel>& sharedModel() const { return model_; }
  // Empty until the first `show()`.
  const std::shared_ptr<ui::Window>& window() const { return window_; }
  // Present from a show until the next close.
  const Timer* timer() const { return timer_.get(); }

 private:
  void tick();

  PlatformServices& services_;
  ui::Application& application_;
  std::shared_ptr<SetupModel> model_;
  std::shared_ptr<ui::Window> window_;
  std::unique_ptr<Timer> timer_;
};

}  // namespace palewick
