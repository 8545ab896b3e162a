#pragma once

// The settings window's root view: the sidebar (add box and list, a fixed width) at the left,
// a divider, and the detail pane, which fills the rest of the width and the whole height and
// shows the page the model selects. While the rules file has a problem the pane is disabled on
// every page but the statistics. Keeps no state: drawn anew from the model. Main thread.

#include "PalewickApp/SettingsModel.h"
#include "Platform/UI/View.h"

namespace palewick {

class SettingsView {
 public:
  explicit SettingsView(SettingsModel& model) : model_(model) {}

  ui::View body() const;
  // The detail pane: disabled under a rules problem except on the statistics page, and
  // stretched over all the room right of the divider.
  ui::View detail() const;

 private:
  SettingsModel& model_;
};

}  // namespace palewick
