#pragma once

// Asks one running browser, through an Apple-event script, which windows it has, where each
// lies and which address its visible tab shows, and pairs each with the window server's window
// that shows it. Keeps, for the life of the object, the script of every browser (made and
// compiled on its first probe) and a 30-second cool-down per browser process after a failed
// run, so a hung or failing browser stalls at most one reading per cool-down. One object per
// copy of the application, owned by whoever probes (the browser monitor). Main thread: a run
// blocks it for as long as the browser takes.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "PalewickApp/Browser.h"
#include "PalewickApp/BrowserReading.h"
#include "PalewickCore/WindowKey.h"
#include "PalewickOverlay/Geometry.h"
#include "Platform/AppleEvents.h"
#include "Platform/Environment.h"
#include "Platform/WindowServer.h"
#include "Platform/Workspace.h"

namespace palewick {

class BrowserProbe {
 public:
  // The window-server number each window was paired with in the last readings.
  using Previous = std::unordered_map<WindowKey, std::int64_t>;

  static constexpr double coolDown = 30.0;

  // The three outlive the probe.
  BrowserProbe(AppleEvents& appleEvents, const Environment& environment,
               const WindowServer& windowServer);

  // Probes `browser`, whose live process is `app`. `previous` may hold other browsers' keys.
  BrowserReading read(const Browser& browser, const RunningApplication& app,
                      const Previous& previous);
  // The same, the frames flipped with the screens the caller's reading read.
  BrowserReading read(const Browser& browser, const RunningApplication& app,
                      const Previous& previous, const Geometry::Screens& screens);

  // True while the process's cool-down deadline lies after the current uptime.
  bool isCoolingDown(const RunningApplication& app) const;

  // The source text of the browser's script.
  static std::string source(const Browser& browser);

  // The windows in a script's result: one per row of exactly six items, in row order, keyed
  // with `bundleID`, paired among process `pid`'s window-server windows. No result gives none.
  static std::vector<ProbedWindow> windows(std::string_view bundleID, std::int32_t pid,
                                           const std::optional<EventDescriptor>& result,
                                           const Previous& previous,
                                           const WindowServer& windowServer);
  static std::vector<ProbedWindow> windows(std::string_view bundleID, std::int32_t pid,
                                           const std::optional<EventDescriptor>& result,
                                           const Previous& previous,
                                           const WindowServer& windowServer,
                                           const Geometry::Screens& screens);

 private:
  // The stored script, or a new one, compiled; null when none could be made.
  AppleScript* script(const Browser& browser);

  AppleEvents& appleEvents_;
  const Environment& environment_;
  const WindowServer& windowServer_;
  std::unordered_map<std::string, std::shared_ptr<AppleScript>> scripts_;
  std::unordered_map<std::int32_t, double> coolingDownUntil_;
};

}  // namespace palewick
