#pragma once

// A window of the application: a frame with a title bar around a hosting view. Created by the
// application (Application::makeWindow) and shown only once ordered front. Frames are in
// screen points with the origin at the top left of the primary screen, y down (the window
// server's coordinates); the frame is the content plus one cell of border on every side, the
// top border being the title bar. Closing, by the close button or by the program, tells the
// delegate first and then hides the window, which keeps its frame and content; a window
// released when closed is also taken off the window server and can never be shown again.
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "Platform/Rect.h"
#include "Platform/UI/HostingView.h"
#include "Platform/UI/Menu.h"

namespace palewick::ui {

// The style mask's bits, as the platform numbers them.
struct StyleMask {
  static constexpr std::uint32_t borderless = 0, titled = 1, closable = 2, miniaturizable = 4,
                                 resizable = 8;
};

// The occlusion state: visible while the window is on screen (ordered in, on the active Space,
// its application not hidden) and not fully covered by windows in front of it.
struct OcclusionState {
  bool visible = false;
  bool operator==(const OcclusionState&) const = default;
};

class WindowDelegate {
 public:
  virtual ~WindowDelegate() = default;
  // Before the window closes, however it is closed.
  virtual void windowWillClose() {}
};

// A responder: the key window answers "performClose:" when it has a close button.
class Window : public Responder {
 public:
  ~Window() override = default;

  virtual HostingView& contentView() = 0;

  virtual std::uint32_t styleMask() const = 0;
  virtual void setStyleMask(std::uint32_t mask) = 0;
  virtual const std::string& title() const = 0;
  virtual void setTitle(std::string title) = 0;
  virtual Size contentSize() const = 0;
  virtual void setContentSize(Size size) = 0;
  virtual Rect frame() const = 0;
  virtual void setFrameOrigin(Point origin) = 0;
  // Centres the window on the primary screen, below the menu bar.
  virtual void center() = 0;
  virtual bool isReleasedWhenClosed() const = 0;
  virtual void setReleasedWhenClosed(bool released) = 0;
  // Held weakly.
  virtual void setDelegate(std::weak_ptr<WindowDelegate> delegate) = 0;

  // Key window of the application and in front of its other windows.
  virtual void makeKeyAndOrderFront() = 0;
  // In front of every window of its layer, whichever application is active.
  virtual void orderFrontRegardless() = 0;
  // The close button's action (performClose:); nothing when the window has no close button.
  virtual void performClose() = 0;
  // Closes the window whatever its style.
  virtual void close() = 0;

  virtual bool isVisible() const = 0;  // ordered in (shown), whatever covers it
  virtual bool isKeyWindow() const = 0;
  virtual OcclusionState occlusionState() const = 0;

  // The title bar's zoom button, present on resizable windows; it can be disabled.
  virtual bool hasZoomButton() const = 0;
  virtual bool isZoomButtonEnabled() const = 0;
  virtual void setZoomButtonEnabled(bool enabled) = 0;
};

}  // namespace palewick::ui
