#pragma once

// The application's own windows and what they are made of: windows, their content views, the
// views' layers, and values set on any of them by key (key-value coding). Frames are in
// window-frame coordinates (origin at the bottom left of the primary screen). Objects are owned
// by whoever holds them; a window dropped by its last holder closes. Main thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "Platform/Rect.h"

namespace palewick {

// A boxed value for key-value coding: a boolean number, a floating number or a text.
using Boxed = std::variant<bool, double, std::string>;

class PlatformObject {
 public:
  virtual ~PlatformObject() = default;
  // `setValue:forKey:`.
  virtual void setValue(const Boxed& value, std::string_view key) = 0;
};

class Layer : public PlatformObject {
 public:
  virtual void setFrame(const Rect& frame) = 0;
  virtual Rect frame() const = 0;
  virtual void setAutoresizingMask(std::uint64_t mask) = 0;
  // Absent: no filters (nil).
  virtual void setFilters(std::optional<std::vector<std::shared_ptr<PlatformObject>>> filters) = 0;
  virtual void addSublayer(std::shared_ptr<Layer> layer) = 0;
  virtual std::vector<std::shared_ptr<Layer>> sublayers() const = 0;
};

class View {
 public:
  virtual ~View() = default;
  virtual void setWantsLayer(bool on) = 0;
  virtual void setLayerUsesCoreImageFilters(bool on) = 0;
  virtual Rect bounds() const = 0;
  // Null until the view wants a layer.
  virtual std::shared_ptr<Layer> layer() const = 0;
};

enum class WindowOrderingMode { out = 0, above = 1 };

class OwnWindow : public PlatformObject {
 public:
  // The window-server number, fixed at creation.
  virtual std::int64_t windowNumber() const = 0;
  virtual Rect frame() const = 0;
  virtual void setFrame(const Rect& frame, bool display) = 0;
  // Above: directly in front of the window numbered `relativeTo`; out: off the screen.
  virtual void orderWindow(WindowOrderingMode mode, std::int64_t relativeTo) = 0;
  virtual void orderOut() = 0;

  virtual void setReleasedWhenClosed(bool on) = 0;
  virtual void setOpaque(bool on) = 0;
  // A gray level with an alpha component, both 0...1 (`whiteColor` is 1).
  virtual void setBackgroundColor(double white, double alpha) = 0;
  virtual void setHasShadow(bool on) = 0;
  virtual void setIgnoresMouseEvents(bool on) = 0;
  virtual void setAnimationBehavior(std::int64_t behavior) = 0;
  virtual void setCollectionBehavior(std::uint64_t behavior) = 0;
  virtual void setContentView(std::shared_ptr<View> view) = 0;
  virtual std::shared_ptr<View> contentView() const = 0;
};

class WindowMaker {
 public:
  virtual ~WindowMaker() = default;
  // `initWithContentRect:styleMask:backing:defer:`: a new window, not on screen.
  virtual std::shared_ptr<OwnWindow> makeWindow(const Rect& contentRect, std::uint64_t styleMask,
                                                std::int64_t backing, bool defer) = 0;
  // `initWithFrame:`.
  virtual std::shared_ptr<View> makeView(const Rect& frame) = 0;
};

}  // namespace palewick
