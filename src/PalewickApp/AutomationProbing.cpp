#include "PalewickApp/AutomationProbing.h"

namespace palewick {

AutomationProbing::AutomationProbing(PlatformServices& services)
    : appleEvents_(services.appleEvents),
      probe_(services.appleEvents, services.environment, services.windowServer) {}

std::int32_t AutomationProbing::permissionToAutomate(const Browser& browser) {
  return appleEvents_.determinePermissionToAutomate(browser.bundleID, AppleEvents::typeWildCard,
                                                    AppleEvents::typeWildCard, false);
}

bool AutomationProbing::isCoolingDown(const RunningApplication& app) const {
  return probe_.isCoolingDown(app);
}

BrowserReading AutomationProbing::read(const Browser& browser, const RunningApplication& app,
                                       const Pairings& previous) {
  return probe_.read(browser, app, previous);
}

}  // namespace palewick
