#pragma once

// The settings page of the shared days off: what a day off does, the days off with a button
// that removes each, and the form that adds one. Keeps no state: the list is the model's
// `rules`, the form's fields are the model's, adding is the model's `addTypedDayOff()`, and
// removing saves a copy of the rules through the model's `save`. Drawn anew from the model at
// every redraw; main thread.

#include <string>

#include "PalewickApp/SettingsModel.h"
#include "PalewickCore/DayOff.h"
#include "Platform/Calendar.h"
#include "Platform/UI/View.h"
#include "Platform/Uuid.h"

namespace palewick {

class DaysOffEditor {
 public:
  // The model outlives the page and the views it draws.
  explicit DaysOffEditor(SettingsModel& model) : model_(model) {}

  ui::View body() const;

  // The date text of `day` in `calendar` (the user's current one): a day of every year as the
  // wide month and the day followed by ", every year" ("December 25, every year"), a single
  // day in the long date style ("December 25, 2026"); empty when the calendar forms no date.
  // A day of every year is placed in the year 2000, so 29 February stays itself.
  static std::string describe(const DayOff& day, const Calendar& calendar);

 private:
  // Saves the rules without the day off `id`; a refused save leaves everything as it was.
  // Static: the drawn buttons outlive the page value that drew them.
  static void remove(SettingsModel& model, const Uuid& id);

  SettingsModel& model_;
};

}  // namespace palewick
