#pragma once

// What the browser monitor asks of the automation side in a reading: the permission check and
// the probe of one browser, with the values the probe hands back. Main thread.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "PalewickApp/Browser.h"
#include "PalewickCore/WindowKey.h"
#include "PalewickOverlay/ForeignWindow.h"
#include "Platform/Workspace.h"

namespace palewick {

// One sensed browser window: its key, the window server's window paired with it, and the
// normalized host of its visible tab.
struct ProbedWindow {
  WindowKey key;
  std::optional<ForeignWindow> screenWindow;
  std::optional<std::string> host;
};

// What one probe of a browser gives.
struct BrowserReading {
  enum class Kind { windows, notAllowed, noAnswer };
  Kind kind = Kind::noAnswer;
  std::vector<ProbedWindow> list;  // for `windows`

  static BrowserReading windows(std::vector<ProbedWindow> list) {
    return {Kind::windows, std::move(list)};
  }
  static BrowserReading notAllowed() { return {Kind::notAllowed, {}}; }
  static BrowserReading noAnswer() { return {Kind::noAnswer, {}}; }
};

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
  virtual BrowserReading read(const Browser& browser, const RunningApp& app,
                              const Pairings& previous) = 0;
};

}  // namespace palewick
