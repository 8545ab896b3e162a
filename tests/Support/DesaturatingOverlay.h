#pragma once

// An own window laid over a window of the simulated window server that desaturates it, made by
// hand the way the gray overlay makes one: a click-through window hosting a backdrop layer with a
// zero-saturation filter, ordered directly above its target. For tests of what the compositor
// and the terminal draw under such a window, without the gray controller.

#include <cstdint>
#include <memory>
#include <vector>

#include "Platform/OwnWindows.h"
#include "Platform/Rect.h"
#include "Platform/Sim/SimLayerRuntime.h"

namespace palewick::testing {

// `cocoa` is the overlay's frame in window-frame coordinates (flipped from the target's bounds).
inline std::shared_ptr<OwnWindow> desaturatingOverlay(WindowMaker& maker, std::int64_t target,
                                                      const Rect& cocoa) {
  auto window = maker.makeWindow(cocoa, 0, 2, false);
  auto view = maker.makeView(Rect(0, 0, cocoa.size.width, cocoa.size.height));
  view->setWantsLayer(true);
  auto backdrop = std::make_shared<SimLayer>("CABackdropLayer");
  backdrop->setValue(true, "windowServerAware");
  auto filter = std::make_shared<SimFilter>("colorSaturate");
  filter->setValue(0.0, "inputAmount");
  backdrop->setFilters(std::vector<std::shared_ptr<PlatformObject>>{filter});
  view->layer()->addSublayer(backdrop);
  window->setContentView(view);
  window->setIgnoresMouseEvents(true);
  window->setValue(true, "canHostLayersInWindowServer");
  window->orderWindow(WindowOrderingMode::above, target);
  return window;
}

}  // namespace palewick::testing
