#pragma once

// The desktop the copies in the app's tests start on: Berlin, 2025-03-10 at 10:00, two hours
// after the machine booted, with one 1512 by 982 screen; and the browsers they launch there.

#include <memory>
#include <string>

#include "Platform/Sim/SimBrowsers.h"
#include "Platform/Sim/SimDesktop.h"

namespace palewick::testing {

inline void startInBerlin(SimDesktop& desktop) {
  desktop.start(Date(763'290'000), 7200, "Europe/Berlin");
  desktop.windowServer().addScreen(Rect(0, 0, 1512, 982));
}

// `bundleID`, launched ten minutes ago, its scripts' control set to `permission`.
inline std::shared_ptr<SimProcess> launchBrowser(
    SimDesktop& desktop, const char* bundleID,
    SimBrowsers::Permission permission = SimBrowsers::Permission::allowed) {
  SimDesktop::Launch launch;
  launch.bundleIdentifier = bundleID;
  launch.launchedSecondsAgo = 600;
  auto process = desktop.launch(launch);
  desktop.find<SimBrowsers>()->setPermission(bundleID, permission);
  return process;
}

// One more window of `browser`, 1000 by 700 at (100, `top`), showing `tab`.
inline SimWindowServer::WindowNumber openTab(SimDesktop& desktop, const SimProcess& browser,
                                             const std::string& tab, double top = 80) {
  const auto window = desktop.windowServer().open(
      {.ownerPID = browser.processIdentifier(), .bounds = Rect(100, top, 1000, 700)});
  desktop.windowServer().setTab(window, tab);
  return window;
}

}  // namespace palewick::testing
