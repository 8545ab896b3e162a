#pragma once

// The page of the defaults for new sites: a heading, what the defaults are for, their sentence,
// and the rule editor on them. Keeps no state. A change replaces the defaults in a copy of the
// model's rules, nothing else, and hands the copy to the model's `save`: the rules that follow
// the defaults follow the new ones, the others keep their own settings. A change that cannot
// be saved is dropped without a message and the page shows the stored defaults again. Main
// thread.

#include "PalewickApp/RuleEditor.h"
#include "PalewickApp/SettingsModel.h"
#include "PalewickCore/SiteSettings.h"
#include "Platform/UI/View.h"

namespace palewick {

class DefaultsPage {
 public:
  // `model` outlives the page and the views it builds.
  explicit DefaultsPage(SettingsModel& model) : model_(&model) {}

  ui::View body() const;

  // The defaults change: the rule editor's new settings become the defaults for new sites.
  void changeDefaults(const SiteSettings& settings) const;

 private:
  RuleEditor ruleEditor() const;

  SettingsModel* model_;
};

}  // namespace palewick
