#pragma once

// The windows that turn another application's window gray: borderless, nearly transparent,
// click-through windows whose content is a backdrop layer (a private class of the layer
// framework, looked up by name) that shows what the window server draws behind it through a
// saturation filter at amount 0. The backdrop class and the filter test are settled on first use
// and kept for the life of the object; one object per copy of the application, owned by the gray
// controller, which owns the windows it makes, frames them and orders them. Nothing here logs or
// throws. Main thread.

#include <memory>
#include <mutex>

#include "Platform/DynamicLoader.h"
#include "Platform/ObjectRuntime.h"
#include "Platform/OwnWindows.h"
#include "Platform/Rect.h"
#include "Platform/Uuid.h"

namespace palewick {

class GrayOverlay {
 public:
  static constexpr std::uint64_t widthAndHeightSizable = 0x12;
  static constexpr std::uint64_t collectionBehavior = 0x151;
  static constexpr std::int64_t noAnimation = 2;
  static constexpr std::int64_t bufferedBacking = 2;
  static constexpr double backgroundAlpha = 0.001;

  // The services outlive this object. `newID` names each backdrop's group.
  GrayOverlay(ObjectRuntime& runtime, DynamicLoader& loader, WindowMaker& windows,
              UuidSource newID = Uuid::random);
  GrayOverlay(const GrayOverlay&) = delete;
  GrayOverlay& operator=(const GrayOverlay&) = delete;

  // The backdrop class is there and descends from the layer class, and a saturation filter can
  // be made (asked only when the class is there).
  bool isAvailable();
  // A new overlay at `frame` (window-frame coordinates), not on screen; without a backdrop when
  // graying is unavailable or no backdrop instance can be made.
  std::shared_ptr<OwnWindow> make(const Rect& frame);
  // Has the window host its layers in the window server anew; nothing while graying is
  // unavailable.
  void rearm(OwnWindow& window);

 private:
  // A new "colorSaturate" filter at amount 0, or null.
  std::shared_ptr<PlatformObject> saturateZero();
  const ObjectRuntime::Class& backdropClass();
  bool hasSaturateFilter();

  ObjectRuntime& runtime_;
  DynamicLoader& loader_;
  WindowMaker& windows_;
  UuidSource newID_;
  std::once_flag classOnce_;
  ObjectRuntime::Class backdropClass_;
  std::once_flag filterOnce_;
  bool hasSaturateFilter_ = false;
};

}  // namespace palewick
