#pragma once

// The browser monitor's probing through the platform: the permission check of the Apple-event
// service, never asking the user, and the browser probe, whose scripts and cool-downs live as
// long as this object. Owned by the monitor; main thread.

#include "PalewickApp/BrowserProbe.h"
#include "PalewickApp/BrowserProbing.h"
#include "Platform/PlatformServices.h"

namespace palewick {

class AutomationProbing final : public BrowserProbing {
 public:
  // The services outlive the object.
  explicit AutomationProbing(PlatformServices& services);

  std::int32_t permissionToAutomate(const Browser& browser) override;
  bool isCoolingDown(const RunningApplication& app) const override;
  BrowserReading read(const Browser& browser, const RunningApplication& app,
                      const Pairings& previous) override;

 private:
  AppleEvents& appleEvents_;
  BrowserProbe probe_;
};

}  // namespace palewick
