#pragma once

// A window of a simulated application (see ui::Window): while shown it is a window of the
// simulated window server, owned by the application's process, in the normal layer, with the
// window's title, so it takes part in the stack and the pictures like any other. Closing orders
// it out and keeps its frame; a window released when closed is closed on the server too.
// Besides the interface it answers what the user does to it (move, resize, zoom, the close
// button), refusing what its style does not allow, and renders itself. Owned by SimApplication;
// main thread.
//
// Simulator's choices: the menu bar is one row (16 points) high; centring puts the window in
// the middle of the primary screen below it, on whole cells; zooming fills that area and a
// second zoom restores the frame.

#include <memory>
#include <optional>
#include <string>

#include "Platform/Sim/SimWindowServer.h"
#include "Platform/UI/Window.h"

namespace palewick {

class SimApplication;

class SimWindow final : public ui::Window {
 public:
  static constexpr double menuBarHeight = 16;
  // The frame around the content: one cell on each side.
  static constexpr double borderWidth = 8, borderHeight = 16;

  SimWindow(SimApplication& application, std::function<ui::View()> body);
  SimWindow(const SimWindow&) = delete;
  SimWindow& operator=(const SimWindow&) = delete;
  ~SimWindow() override;

  ui::HostingView& contentView() override { return content_; }
  std::uint32_t styleMask() const override { return style_; }
  void setStyleMask(std::uint32_t mask) override { style_ = mask; }
  const std::string& title() const override { return title_; }
  void setTitle(std::string title) override;
  Size contentSize() const override { return contentSize_; }
  void setContentSize(Size size) override;
  Rect frame() const override;
  void setFrameOrigin(Point origin) override;
  void center() override;
  bool isReleasedWhenClosed() const override { return releasedWhenClosed_; }
  void setReleasedWhenClosed(bool released) override { releasedWhenClosed_ = released; }
  void setDelegate(std::weak_ptr<ui::WindowDelegate> delegate) override {
    delegate_ = std::move(delegate);
  }
  void makeKeyAndOrderFront() override;
  void orderFrontRegardless() override;
  void performClose() override;
  void close() override;
  bool isVisible() const override { return visible_; }
  bool isKeyWindow() const override;
  ui::OcclusionState occlusionState() const override;
  bool hasZoomButton() const override { return (style_ & ui::StyleMask::resizable) != 0; }
  bool isZoomButtonEnabled() const override { return hasZoomButton() && zoomEnabled_; }
  void setZoomButtonEnabled(bool enabled) override { zoomEnabled_ = enabled; }

  // The user's actions; false (and nothing happens) when the style does not allow them.
  bool userMove(Point origin);  // drags the title bar
  bool userResize(Size contentSize);
  bool userZoom();
  bool userClose();  // the close button

  // The window server's number while the window has been shown and not released.
  std::optional<SimWindowServer::WindowNumber> number() const { return number_; }
  bool isReleased() const { return released_; }
  // Forgets the server's window: the desktop is going.
  void detach() { number_.reset(); }
  ui::WindowChrome chrome() const;
  ui::CellGrid render();

  // "performClose:", enabled while the window has a close button.
  bool respondsTo(std::string_view action) const override { return action == "performClose:"; }
  bool validateMenuItem(const ui::MenuItem& item) const override;
  void perform(std::string_view action, ui::MenuItem* sender) override;
  // The content's focused text field as a responder to the edit actions ("undo:", "redo:",
  // "cut:", "copy:", "paste:", "selectAll:"); null when no text field has the focus.
  ui::Responder* focusedTextField();

 private:
  class FieldResponder final : public ui::Responder {
   public:
    explicit FieldResponder(ui::HostingView& view) : view_(view) {}
    bool respondsTo(std::string_view action) const override;
    void perform(std::string_view action, ui::MenuItem* sender) override;

   private:
    ui::HostingView& view_;
  };

  void orderIn();
  void syncBounds();
  SimWindowServer& server() const;

  SimApplication& application_;
  ui::HostingView content_;
  FieldResponder field_{content_};
  std::uint32_t style_ = ui::StyleMask::titled | ui::StyleMask::closable |
                         ui::StyleMask::miniaturizable | ui::StyleMask::resizable;
  std::string title_;
  Size contentSize_;
  Point origin_;
  bool releasedWhenClosed_ = true;
  std::weak_ptr<ui::WindowDelegate> delegate_;
  bool visible_ = false;
  bool released_ = false;
  bool zoomEnabled_ = true;
  std::optional<Rect> unzoomed_;
  std::optional<SimWindowServer::WindowNumber> number_;
};

}  // namespace palewick
