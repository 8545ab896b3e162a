#pragma once

// The settings page of one listed web site or app: its name with the button that takes it off
// the list, the rule as one sentence, what it shows right now, whether it follows the defaults
// for new sites (or the button that makes it follow them again), the rule editor on the
// settings it follows, and the three-way override. Keeps no state: everything is read from the
// model and from the rule the detail pane found, and every change copies the model's current
// rules, applies one change to the copy by the rule's id and hands the copy to the model's
// `save`. A change that fails is dropped without a message; the page then shows the stored rule
// again. Main thread.

#include "PalewickApp/RuleEditor.h"
#include "PalewickApp/SettingsModel.h"
#include "PalewickCore/SitePin.h"
#include "PalewickCore/SiteRule.h"
#include "PalewickCore/SiteSettings.h"
#include "Platform/UI/Observable.h"
#include "Platform/UI/View.h"

namespace palewick {

class SiteEditor {
 public:
  // `site` is the rule as the detail pane found it in the model's rules; `model` outlives the
  // page and the views it builds.
  SiteEditor(SettingsModel& model, SiteRule site) : model_(&model), site_(std::move(site)) {}

  ui::View body() const;

  // The override picker's value: reads the rule's pin, a write runs the pin change.
  ui::Binding<SitePin> pinBinding() const;

  // The steps, each from a copy of the model's current rules.
  // Takes every rule with the id off the list.
  void remove() const;
  // The rule follows the defaults for new sites again.
  void useDefaults() const;
  // The rule editor's new settings; the rule then has its own, also when they equal the
  // defaults. Settings that fail validation are dropped.
  void changeSettings(const SiteSettings& settings) const;
  // Written whatever the pin was.
  void changePin(SitePin pin) const;

  const SiteRule& site() const { return site_; }

 private:
  RuleEditor ruleEditor() const;

  SettingsModel* model_;
  SiteRule site_;
};

}  // namespace palewick
