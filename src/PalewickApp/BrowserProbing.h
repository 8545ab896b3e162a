#pragma once

// What the browser monitor asks of the automation side in a reading: the permission check and
// the probe of one browser. Main thread.

#include <cstdint>
#include <unordered_map>

#include "PalewickApp/Browser.h"
#include "PalewickApp/BrowserReading.h"
#include "PalewickCore/WindowKey.h"
#include "Platform/Workspace.h"

namespace palewick {

class BrowserProbing {
 public:
  // Window-server numbers of the windows paired in the last readings, by key.
  using Pairings = std::unordered_map<WindowKey, std::int64_t>;

  virtual ~BrowserProbing() = default;

  // Whether this program may send the browser Apple events, never asking the user: 0 when it
  // may, else the system's status number.
  virtual std::int32_t permissionToAutomate(const Browser& browser) = 0;
  // While the process's last failed probe holds it back.
  virtual bool isCoolingDown(const RunningApplication& app) const = 0;
  virtual BrowserReading read(const Browser& browser, const RunningApplication& app,
                              const Pairings& previous) = 0;
};

}  // namespace palewick
