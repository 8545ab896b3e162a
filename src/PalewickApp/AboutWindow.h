#pragma once

// Owns the About window: made at the first `show()` and then reused for the life of the
// process; closing it only hides it, and it comes back where it was left. Main thread.

#include <memory>

#include "Platform/MainBundle.h"
#include "Platform/UI/Application.h"

namespace palewick {

class AboutWindow {
 public:
  AboutWindow(ui::Application& application, const MainBundle& bundle)
      : application_(application), bundle_(bundle) {}

  // Creates the window on first use (titled and closable, "About Palewick", centred, kept when
  // closed), activates the application and brings the window to the front.
  void show();

  // Empty until the first `show()`.
  const std::shared_ptr<ui::Window>& window() const { return window_; }

 private:
  ui::Application& application_;
  const MainBundle& bundle_;
  std::shared_ptr<ui::Window> window_;
};

}  // namespace palewick
