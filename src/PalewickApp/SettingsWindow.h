#pragma once

// Owns the settings window and its model, and ties the model to the gray controller: after
// every rule change the model reloads; after every reading, and each time the application
// becomes active, the model takes the controller's usage summary and announces a change, so
// the window is drawn again with the controller's state. Made once at start-up, after the
// controller and before it starts, and kept for the life of the process; the hooks it sets on
// the controller hold it weakly and do nothing once it is gone. The window itself is made at
// the first show (titled, closable and resizable, its zoom button disabled, 820 by 640 points,
// centred once) and reused: closing only hides it, with its size, place and page. Its title
// follows the model's on the main run loop after each announcement. Main thread.

#include <memory>
#include <optional>

#include "PalewickApp/GrayController.h"
#include "PalewickApp/SettingsModel.h"
#include "PalewickCore/SiteRule.h"
#include "Platform/Notifications.h"
#include "Platform/PlatformServices.h"
#include "Platform/Rect.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Observable.h"
#include "Platform/UI/Window.h"

namespace palewick {

class SettingsWindow {
 public:
  static constexpr Size contentSize{820, 640};

  // Makes the model (which restores the selected page) and sets the controller's
  // onRulesChange and onRead, replacing what was there. The controller, the services and the
  // application outlive this object.
  SettingsWindow(GrayController& controller, PlatformServices& services,
                 ui::Application& application);
  SettingsWindow(const SettingsWindow&) = delete;
  SettingsWindow& operator=(const SettingsWindow&) = delete;

  // Reloads the model, opens `site`'s page when given (the rule is not looked up), makes the
  // window on first use, retitles it, activates the application and brings the window to the
  // front of every application's.
  void show(const std::optional<SiteRule>& site = std::nullopt);
  // Shows the window on the statistics page.
  void showStats();

  SettingsModel& model() { return *model_; }
  // Empty until the first show.
  const std::shared_ptr<ui::Window>& window() const { return window_; }

 private:
  // The controller's usage summary into the model, then one more announcement whether or not
  // it changed.
  void refreshUsage();

  PlatformServices& services_;
  ui::Application& application_;
  std::shared_ptr<SettingsModel> model_;
  std::shared_ptr<ui::Window> window_;
  ui::Subscription titleWatch_;
  ObserverToken activationWatch_;
  // What the hooks and the title watch hold weakly.
  std::shared_ptr<SettingsWindow*> self_ = std::make_shared<SettingsWindow*>(this);
};

}  // namespace palewick
