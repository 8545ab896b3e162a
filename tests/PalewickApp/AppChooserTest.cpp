#include "PalewickApp/AppChooser.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "PalewickApp/BrowserCatalog.h"
#include "Platform/Sim/SimAppBundles.h"
#include "Platform/Sim/SimApplication.h"
#include "Platform/Sim/SimDesktop.h"
#include "Platform/Sim/SimMainBundle.h"
#include "Platform/Sim/SimUI.h"

namespace palewick {
namespace {

const std::string ownRefusal = "Palewick can't be on its own list.";
const std::string browserRefusal = "Browsers are covered site by site. Add the sites instead.";

TEST(AppChooserTest, TheApplicationItselfAndEveryBrowserAreRefusedExactly) {
  SimMainBundle own;  // com.palewick.Palewick
  struct Case {
    std::string bundleID;
    std::optional<std::string> refusal;
  };
  std::vector<Case> cases = {
      {"com.palewick.Palewick", ownRefusal},
      {"com.palewick.palewick", std::nullopt},
      {"com.google.chrome", std::nullopt},  // a browser's identifier in other letter case
      {"com.google.Chrome.app.abcdef", std::nullopt},
      {"com.example.Notes", std::nullopt},
      {"", std::nullopt},
  };
  // Every supported browser, running or not (none runs here).
  for (const auto& browser : BrowserCatalog::browsers()) {
    cases.push_back({browser.bundleID, browserRefusal});
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bundleID);
    EXPECT_EQ(AppChooser::refusal(c.bundleID, own), c.refusal);
  }

  // A bundle without an identifier refuses nothing of its own.
  own.setBundleIdentifier(std::nullopt);
  EXPECT_EQ(AppChooser::refusal("com.palewick.Palewick", own), std::nullopt);
  EXPECT_EQ(AppChooser::refusal("", own), std::nullopt);
}

TEST(AppChooserTest, ThePanelStartsInApplicationsAndChoosesOneApplication) {
  SimDesktop desktop;
  installBundle(desktop, AppBundle::plain("com.example.Notes", "Notes", "/Applications/Notes.app"));
  desktop.files().writeFileAtomically("/Applications/readme.txt", "hello");
  SimApplication& application = SimUI::of(desktop).application(desktop.addClient());

  int shown = 0;
  application.setModalRunner([&](const ui::Alert*, ui::OpenPanel* panel) {
    ++shown;
    EXPECT_EQ(panel->directoryURL, "/Applications");
    EXPECT_TRUE(panel->allowsApplicationsOnly);
    EXPECT_FALSE(panel->canChooseDirectories);
    EXPECT_FALSE(panel->allowsMultipleSelection);
    EXPECT_EQ(panel->prompt, "Add");
    EXPECT_EQ(panel->message, "Choose an app to add to your list.");
    EXPECT_TRUE(panel->canChoose("/Applications/Notes.app", true));
    EXPECT_FALSE(panel->canChoose("/Applications/readme.txt", false));
    EXPECT_FALSE(panel->canChoose("/Applications/Utilities", true));
    panel->url = "/Applications/Notes.app";
    return ui::ModalResponses::ok;
  });
  EXPECT_EQ(AppChooser::chooseApp(application), "/Applications/Notes.app");
  EXPECT_EQ(shown, 1);

  // Answers given beforehand: a choice, then a cancel.
  application.setModalRunner({});
  application.answerOpenPanel("/Applications/Notes.app");
  application.answerOpenPanel(std::nullopt);
  EXPECT_EQ(AppChooser::chooseApp(application), "/Applications/Notes.app");
  EXPECT_EQ(AppChooser::chooseApp(application), std::nullopt);

  // OK without an item, and any response but OK, give nothing.
  for (const ui::ModalResponse response : {ui::ModalResponses::ok, ui::ModalResponses::cancel}) {
    application.setModalRunner([&](const ui::Alert*, ui::OpenPanel* panel) {
      if (response == ui::ModalResponses::cancel) panel->url = "/Applications/Notes.app";
      return response;
    });
    EXPECT_EQ(AppChooser::chooseApp(application), std::nullopt);
  }
}

}  // namespace
}  // namespace palewick
