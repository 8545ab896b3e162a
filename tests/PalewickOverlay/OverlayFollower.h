#pragma once

// A test stand-in for the gray controller's part in overlays: one copy's overlays, laid over
// windows on request and kept on them by window-server events the way the application keeps
// them (re-framed from the bridge's bounds on a move or resize, ordered above on every event,
// dropped when the window closes or hides).

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "PalewickOverlay/Geometry.h"
#include "PalewickOverlay/GrayOverlay.h"
#include "PalewickOverlay/SkyLight.h"
#include "PalewickOverlay/WindowEvents.h"

namespace palewick {

// One copy's overlays, kept on their windows by events the way the application keeps them.
class Follower final : public WindowEventHandler {
 public:
  Follower(DynamicLoader& loader, ObjectRuntime& runtime, WindowMaker& maker,
           const WindowServer& server)
      : skyLight(loader), grayOverlay(runtime, loader, maker), server_(server) {}

  void start() {
    for (const std::uint32_t event : {804U, 806U, 807U, 808U, 816U}) {
      skyLight.onEvent(event, &WindowEvents::callback);
    }
  }
  void lay(std::uint32_t window) {
    const auto bounds = skyLight.bounds(window);
    auto overlay = grayOverlay.make(Geometry::cocoa(*bounds, server_));
    overlay->orderWindow(WindowOrderingMode::above, window);
    overlays[window] = std::move(overlay);
    std::vector<std::int64_t> requested;
    for (const auto& [number, unused] : overlays) requested.push_back(number);
    skyLight.requestEvents(requested);
  }
  void handle(std::uint32_t event, std::int64_t window) override {
    handled.push_back({event, window});
    const auto found = overlays.find(window);
    if (found == overlays.end()) return;
    if (event == SkyLight::windowClosed || event == SkyLight::windowHidden) {
      found->second->orderOut();
      overlays.erase(found);
      return;
    }
    if (event != SkyLight::windowReordered) {
      if (const auto bounds = skyLight.bounds(window)) {
        found->second->setFrame(Geometry::cocoa(*bounds, server_), true);
      }
    }
    found->second->orderWindow(WindowOrderingMode::above, window);
  }

  SkyLight skyLight;
  GrayOverlay grayOverlay;
  std::map<std::int64_t, std::shared_ptr<OwnWindow>> overlays;
  std::vector<std::pair<std::uint32_t, std::int64_t>> handled;

 private:
  const WindowServer& server_;
};

}  // namespace palewick
