#include "PalewickApp/AppChooser.h"

#include "PalewickApp/BrowserCatalog.h"

namespace palewick {

std::optional<std::filesystem::path> AppChooser::chooseApp(ui::Application& application) {
  ui::OpenPanel panel;
  panel.directoryURL = std::filesystem::path(folder);
  panel.allowsApplicationsOnly = true;
  panel.canChooseDirectories = false;
  panel.allowsMultipleSelection = false;
  panel.prompt = std::string(prompt);
  panel.message = std::string(message);
  if (application.runModal(panel) != ui::ModalResponses::ok) return std::nullopt;
  return panel.url;
}

std::optional<std::string> AppChooser::refusal(std::string_view bundleID, const MainBundle& own) {
  if (const auto ownID = own.bundleIdentifier(); ownID && *ownID == bundleID) {
    return "Palewick can't be on its own list.";
  }
  if (BrowserCatalog::browser(bundleID)) {
    return "Browsers are covered site by site. Add the sites instead.";
  }
  return std::nullopt;
}

}  // namespace palewick
