#pragma once

// The setup window's content: an introduction, the browsers' access with a row per installed
// supported browser, accessibility, and "Done". Keeps no state: every text and button follows
// from the model, every action calls the model or `done`.

#include <functional>
#include <optional>
#include <string>

#include "PalewickApp/SetupModel.h"
#include "Platform/UI/View.h"

namespace palewick {

class SetupView {
 public:
  static constexpr double width = 460;

  SetupView(SetupModel& model, std::function<void()> done)
      : model_(model), done_(std::move(done)) {}

  ui::View body() const;

  std::string status(const SetupModel::Browser& browser) const;
  std::optional<ui::View> button(const SetupModel::Browser& browser) const;

 private:
  static ui::View note(std::string text);

  SetupModel& model_;
  std::function<void()> done_;
};

}  // namespace palewick
