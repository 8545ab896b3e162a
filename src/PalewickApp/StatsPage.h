#pragma once

// The settings page of the usage statistics: the seven-day summary's lines, a row per listed
// site with its time, visits and change, where the data lives, and "Clear history…" with its
// confirmation; above them a note when the history file was not usable. Keeps no state: it
// reads the model's summary, rules and history problem, the confirmation is the model's
// `showsClearConfirmation`, and clearing is the model's `clearHistory()`. Drawn anew from the
// model at every redraw; main thread.

#include <string>

#include "PalewickApp/SettingsModel.h"
#include "PalewickApp/UsageKeeper.h"
#include "PalewickCore/UsageSummary.h"
#include "Platform/UI/View.h"

namespace palewick {

class StatsPage {
 public:
  // Columns of a site's row, in points.
  static constexpr double timeWidth = 88;
  static constexpr double visitsWidth = 88;
  static constexpr double changeWidth = 124;

  // The model outlives the page and the views it draws.
  explicit StatsPage(SettingsModel& model) : model_(model) {}

  ui::View body() const;

  // Why the page shows only this run's counts.
  static std::string text(UsageKeeper::Problem problem);

 private:
  // One site's row: its display name, then the time, visits and (when there is one) change
  // columns at the trailing edge.
  struct SiteUsageRow {
    UsageSummary::SiteRow row;
    std::string name;

    ui::View body() const;
    // `text` in monospaced digits, at least `width` wide, at the trailing edge of that width.
    static ui::View column(std::string text, double width);
  };

  SettingsModel& model_;
};

}  // namespace palewick
