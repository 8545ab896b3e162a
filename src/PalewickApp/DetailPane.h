#pragma once

// The right-hand side of the settings window: the page the model's `page` chooses (a listed
// rule's editor, the statistics, the defaults for new sites, the days off; the empty-list page
// when there is none or the rule is no longer listed), with a notice above it while the rules
// file could not be used at start-up. Under such a notice the whole pane is disabled, except on
// the statistics page. The pane fills all the space it is offered, its content centred. Keeps
// no state: the pages are made anew from the model at each redraw. Main thread.

#include <optional>
#include <string>

#include "PalewickApp/GrayController.h"
#include "PalewickApp/SettingsModel.h"
#include "Platform/UI/View.h"

namespace palewick {

class DetailPane {
 public:
  // `model` outlives the pane and the views it builds.
  explicit DetailPane(SettingsModel& model) : model_(&model) {}

  ui::View body() const;

  // The sentence standing above the page while the rules file has `problem`.
  static std::optional<std::string> notice(
      const std::optional<GrayController::RulesProblem>& problem);

 private:
  ui::View page() const;

  SettingsModel* model_;
};

}  // namespace palewick
