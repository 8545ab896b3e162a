#pragma once

// Picking an application to put on the list, and why one cannot be listed: the application
// itself never, a supported browser neither (browsers are covered site by site). Main thread:
// the open panel runs modally on it.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/MainBundle.h"
#include "Platform/UI/Application.h"

namespace palewick {

class AppChooser {
 public:
  AppChooser() = delete;

  static constexpr std::string_view folder = "/Applications";
  static constexpr std::string_view prompt = "Add";
  static constexpr std::string_view message = "Choose an app to add to your list.";

  // The open panel, in the applications folder and choosing one application bundle: where the
  // chosen bundle lies, or none when the user cancels.
  static std::optional<std::filesystem::path> chooseApp(ui::Application& application);

  // The sentence saying why the application with `bundleID` cannot be listed, or none when it
  // can. Identifiers are compared exactly, letter case included.
  static std::optional<std::string> refusal(std::string_view bundleID, const MainBundle& own);
};

}  // namespace palewick
