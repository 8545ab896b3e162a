#pragma once

// The top of the settings sidebar, where a site or an app is put on the list: a button for the
// front browser window's site and one for the app used last (each only while there is one to
// add), the typed-site field with its "Add" button, "Add an app…" and the add actions' message
// line. The whole box is disabled while the rules file has a problem. Keeps no state: it
// arranges the model's values, and every control runs one of the model's operations.
// Main thread.

#include <string>
#include <string_view>

#include "PalewickApp/SettingsModel.h"
#include "Platform/UI/View.h"

namespace palewick {

class AddBox {
 public:
  static constexpr double spacing = 6;
  static constexpr double padding = 10;

  explicit AddBox(SettingsModel& model) : model_(model) {}

  ui::View body() const;

  // The text field's placeholder, which names the same example as the model's message for a
  // typed text that is no web address.
  static std::string placeholder();
  // Whether "Add" is enabled for the typed `text`: not when only blanks (spaces, tabs and the
  // other space separators, not line breaks) remain once they are cut from both ends.
  static bool canAdd(std::string_view text);

 private:
  SettingsModel& model_;
};

}  // namespace palewick
