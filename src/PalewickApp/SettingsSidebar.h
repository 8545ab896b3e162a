#pragma once

// The left side of the settings window: the add box above the list of pages. The list's single
// selection is the model's page, both ways: choosing a row sets the page, and whatever sets the
// page moves the highlight. Its rows: "Last 7 days"; under "Your sites and apps" one row per
// listed rule, in list order (an installed app's icon, the rule's name or host and its status in
// at most two lines); then "Defaults for new sites" and "Days off". Keeps no state; the rows ask
// the model's icon cache at every redraw. Main thread.

#include <optional>
#include <string>

#include "PalewickApp/SettingsModel.h"
#include "PalewickCore/SiteRule.h"
#include "Platform/UI/Observable.h"
#include "Platform/UI/View.h"

namespace palewick {

class SettingsSidebar {
 public:
  static constexpr double width = 270;
  static constexpr double rowSpacing = 6;
  static constexpr double iconSize = 16;
  static constexpr const char* sitesHeader = "Your sites and apps";

  explicit SettingsSidebar(SettingsModel& model) : model_(model) {}

  // The add box and the list, exactly `width` wide.
  ui::View body() const;
  ui::View list() const;
  ui::View row(const SiteRule& rule) const;
  // The row with its status at `moment`, which the list works out once for all its rows.
  ui::View row(const SiteRule& rule, const VisitTracker::Moment& moment) const;

  // The list's selection: a row's value is its page's text; no page, no row.
  ui::Binding<std::optional<std::string>> selection() const;
  // The page a row's value names; none for a value that names no page.
  static std::optional<SettingsModel::Page> page(const std::string& value);

 private:
  SettingsModel& model_;
};

}  // namespace palewick
