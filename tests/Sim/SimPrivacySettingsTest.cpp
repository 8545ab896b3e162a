/*
 * Drives the simulated privacy pane through a whole SimDesktop and checks two sides of it: which
 * addresses open it, and how its switches follow and change permissions held elsewhere. The pane,
 * SimBrowsers and SimAccessibility are found on one desktop, so a test sets a permission, reads
 * the rows, turns one and looks at the permission again. What happened on the way is read back
 * from the desktop's transcript as event texts.
 */
#include "Platform/Sim/SimPrivacySettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Platform/Sim/SimAccessibility.h"
#include "Platform/Sim/SimBrowsers.h"
#include "Platform/Sim/SimDesktop.h"

namespace palewick {
namespace {

using Switch = SimPrivacySettings::Switch;
using Kind = Switch::Kind;
using Permission = SimBrowsers::Permission;

// Keeps transcript order and drops entries of other kinds, so an expected line can only be matched
// by an event.
std::vector<std::string> events(SimDesktop& desktop) {
  std::vector<std::string> out;
  for (const auto& entry : desktop.transcript().entries()) {
    if (entry.kind == SimTranscript::Kind::event) out.push_back(entry.text);
  }
  return out;
}

// The workspace opens the pane at its own address, with or without an anchor; any other address
// leaves it as it is.
TEST(SimPrivacySettingsTest, TheWorkspaceOpensThePaneAtItsAddressOnly) {
  // The address ending in `securityx` is the near miss: it begins with the pane's whole address,
  // so a bare prefix comparison would open the pane for it.
  const struct {
    const char* address;
    bool opens;
    const char* anchor;
  } cases[] = {
      {"x-apple.systempreferences:com.apple.preference.security?Privacy_Automation", true,
       "Privacy_Automation"},
      {"x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility", true,
       "Privacy_Accessibility"},
      {"x-apple.systempreferences:com.apple.preference.security", true, ""},
      {"x-apple.systempreferences:com.apple.preference.securityx?Privacy_Automation", false, ""},
      {"x-apple.systempreferences:com.apple.LoginItems-Settings.extension", false, ""},
      {"https://example.com/", false, ""},
  };
  for (const auto& c : cases) {
    // A new desktop for each case, because a pane left open by one address would spoil the next
    // case that expects it closed.
    SimDesktop desktop;
    auto& settings = *desktop.find<SimPrivacySettings>();
    // The workspace answers true and records the address in every case here, so its result doesn't
    // tell whether the pane opened.
    EXPECT_TRUE(desktop.workspace().open(c.address));
    EXPECT_EQ(settings.isOpen(), c.opens) << c.address;
    EXPECT_EQ(settings.anchor(), c.anchor) << c.address;
    EXPECT_EQ(desktop.workspace().opened(), std::vector<std::string>{c.address});
  }
}

// Browsers are listed once their permission was answered, and the application once a copy asked
// to be trusted; each switch changes the permission as the person's switch does, and the
// desktop notes it.
TEST(SimPrivacySettingsTest, SwitchesListWhatWasAskedAndChangeThePermissions) {
  SimDesktop desktop;
  desktop.install("com.google.Chrome", "Google Chrome");
  desktop.install("com.apple.Safari", "Safari");
  auto& browsers = *desktop.find<SimBrowsers>();
  auto& accessibility = *desktop.find<SimAccessibility>();
  auto& settings = *desktop.find<SimPrivacySettings>();
  // Chrome is answered before Safari but listed after it, so rows don't follow the order of the
  // answers. Firefox, still notAsked, gets no row.
  browsers.setPermission("com.google.Chrome", Permission::denied);
  browsers.setPermission("com.apple.Safari", Permission::allowed);
  browsers.setPermission("org.mozilla.firefox", Permission::notAsked);
  EXPECT_EQ(settings.switches(),
            (std::vector<Switch>{{Kind::automation, "com.apple.Safari", "Safari", true},
                                 {Kind::automation, "com.google.Chrome", "Google Chrome", false}}));

  SimClient& copy = desktop.addClient();
  // Asking is enough for a row: the third one appears switched off, with an empty bundle
  // identifier.
  copy.services().accessibility.isProcessTrustedWithOptions(true);
  // This list is a snapshot that turn does not update. rows[2].on is still false when that row is
  // later turned off, so the second argument decides the new state, not a flip of the row's flag.
  const auto rows = settings.switches();
  ASSERT_EQ(rows.size(), 3U);
  EXPECT_EQ(rows.back(), (Switch{Kind::accessibility, "", "Palewick", false}));

  desktop.workspace().open(std::string(SimPrivacySettings::paneAddress) + "?Privacy_Automation");
  settings.turn(rows[1], true);
  EXPECT_EQ(browsers.permission("com.google.Chrome"), Permission::allowed);
  settings.turn(rows[0], false);
  EXPECT_EQ(browsers.permission("com.apple.Safari"), Permission::denied);
  settings.turn(rows[2], true);
  EXPECT_TRUE(accessibility.isTrusted());
  EXPECT_EQ(settings.switches().back().on, true);
  settings.turn(rows[2], false);
  EXPECT_FALSE(accessibility.isTrusted());
  settings.close();
  EXPECT_FALSE(settings.isOpen());

  // Taken after close so that the closing event is included. The search below wants whole texts
  // but checks neither their order nor whether other events lie between them.
  const auto noted = events(desktop);
  for (const char* line :
       {"System Settings open at Privacy & Security, Privacy_Automation",
        "System Settings: automation of com.google.Chrome allowed",
        "System Settings: automation of com.apple.Safari not allowed",
        "accessibility trust granted", "accessibility trust revoked", "System Settings closed"}) {
    EXPECT_NE(std::ranges::find(noted, line), noted.end()) << line;
  }
}

}  // namespace
}  // namespace palewick
