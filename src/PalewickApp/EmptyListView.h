#pragma once

// The page shown when no page is chosen or the chosen site is no longer listed: it invites the
// user to add a first web site, naming the defaults new sites start with, and offers the front
// browser window's site when there is one to add. Keeps no state. Main thread.

#include "PalewickApp/SettingsModel.h"
#include "Platform/UI/View.h"

namespace palewick {

class EmptyListView {
 public:
  static constexpr double maxWidth = 480;

  // `model` outlives the page and the views it builds.
  explicit EmptyListView(SettingsModel& model) : model_(&model) {}

  ui::View body() const;

 private:
  SettingsModel* model_;
};

}  // namespace palewick
