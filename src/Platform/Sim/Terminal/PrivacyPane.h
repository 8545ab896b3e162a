#pragma once

// The simulated desktop's privacy settings (SimPrivacySettings) as the person meets them in the
// terminal: a pane of the system's settings over the desktop while it is open, below the system
// prompts, with a switch for each browser under Automation and for the application under
// Accessibility, and "Done", which closes it as Escape does. Main thread.

#include <memory>

#include "Platform/Sim/SimPrivacySettings.h"
#include "Platform/UI/HostingView.h"
#include "Platform/UI/KeyMap.h"

namespace palewick {

class PrivacyPane {
 public:
  explicit PrivacyPane(SimPrivacySettings& settings);

  // Follows the settings: made as they open, gone as they close; true while it shows.
  bool update();
  bool isShowing() const { return view_ != nullptr; }
  ui::HostingView* view() const { return view_.get(); }
  Size contentSize() const { return contentSize_; }
  // A key for the pane while it shows; false when nothing took it.
  bool handle(const ui::KeyAction& key);

 private:
  ui::View body() const;

  SimPrivacySettings& settings_;
  std::unique_ptr<ui::HostingView> view_;
  Size contentSize_;
  std::int64_t drawnAt_ = -1;
};

}  // namespace palewick
