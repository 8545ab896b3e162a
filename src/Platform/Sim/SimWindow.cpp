#include "Platform/Sim/SimWindow.h"

#include <algorithm>
#include <cmath>

#include "Platform/Sim/SimApplication.h"
#include "Platform/Sim/SimDesktop.h"

namespace palewick {

namespace {

double snap(double points, double cell) { return std::round(points / cell) * cell; }

// Whether the rectangles in `front` together cover all of `r`.
bool covered(const Rect& r, const std::vector<Rect>& front) {
  if (r.width() <= 0 || r.height() <= 0) return true;
  std::vector<double> xs{r.minX(), r.maxX()}, ys{r.minY(), r.maxY()};
  for (const auto& f : front) {
    for (double x : {f.minX(), f.maxX()}) {
      if (x > r.minX() && x < r.maxX()) xs.push_back(x);
    }
    for (double y : {f.minY(), f.maxY()}) {
      if (y > r.minY() && y < r.maxY()) ys.push_back(y);
    }
  }
  std::ranges::sort(xs);
  std::ranges::sort(ys);
  for (size_t i = 0; i + 1 < xs.size(); ++i) {
    if (xs[i] == xs[i + 1]) continue;
    for (size_t j = 0; j + 1 < ys.size(); ++j) {
      if (ys[j] == ys[j + 1]) continue;
      const Point mid{(xs[i] + xs[i + 1]) / 2, (ys[j] + ys[j + 1]) / 2};
      const bool inside = std::ranges::any_of(front, [&](const Rect& f) {
        return mid.x > f.minX() && mid.x < f.maxX() && mid.y > f.minY() && mid.y < f.maxY();
      });
      if (!inside) return false;
    }
  }
  return true;
}

}  // namespace

SimWindow::SimWindow(SimApplication& application, std::function<ui::View()> body)
    : application_(application), content_(std::move(body), application.mainQueue()) {
  auto& services = application.client().services();
  content_.setOpenURL([this, &services](const std::string& address) {
    application_.note("open \"" + address + "\"");
    services.workspace.open(address);
  });
  content_.setPasteboard(&application.pasteboard());
  const Size fitting = content_.fittingSize();
  contentSize_ = fitting;
}

SimWindow::~SimWindow() {
  if (number_) server().close(*number_);
}

SimWindowServer& SimWindow::server() const { return application_.desktop().windowServer(); }

void SimWindow::setTitle(std::string title) {
  title_ = std::move(title);
  if (number_) server().setTitle(*number_, title_);
}

void SimWindow::setContentSize(Size size) {
  contentSize_ = {std::max(0.0, snap(size.width, ui::pointsPerColumn)),
                  std::max(0.0, snap(size.height, ui::pointsPerRow))};
  syncBounds();
}

Rect SimWindow::frame() const {
  return {origin_, {contentSize_.width + 2 * borderWidth, contentSize_.height + 2 * borderHeight}};
}

void SimWindow::setFrameOrigin(Point origin) {
  origin_ = {snap(origin.x, ui::pointsPerColumn), snap(origin.y, ui::pointsPerRow)};
  syncBounds();
}

void SimWindow::center() {
  const auto screens = server().screenFrames();
  const Size screen = screens.empty() ? Size{} : screens.front().size;
  const Rect f = frame();
  const double x = (screen.width - f.width()) / 2;
  const double y = menuBarHeight + (screen.height - menuBarHeight - f.height()) / 2;
  origin_ = {std::floor(std::max(0.0, x) / ui::pointsPerColumn) * ui::pointsPerColumn,
             std::floor(std::max(menuBarHeight, y) / ui::pointsPerRow) * ui::pointsPerRow};
  syncBounds();
}

void SimWindow::syncBounds() {
  if (number_) server().setBounds(*number_, frame());
}

void SimWindow::orderIn() {
  if (released_) return;
  if (!number_) {
    SimWindowServer::WindowSpec spec;
    spec.ownerPID = application_.client().pid();
    spec.bounds = frame();
    spec.title = title_;
    number_ = server().open(spec);
  } else if (!visible_) {
    server().orderIn(*number_);
  }
  visible_ = true;
}

void SimWindow::makeKeyAndOrderFront() {
  if (released_) return;
  const bool wasVisible = visible_;
  const bool wasKey = isKeyWindow();
  orderIn();
  if (wasVisible || application_.isActive()) server().raise(*number_);
  application_.windowBecameKey(this);
  if (!wasKey && isKeyWindow()) content_.focusDefault();
  application_.note("window \"" + title_ + "\" key and front");
}

void SimWindow::orderFrontRegardless() {
  if (released_) return;
  orderIn();
  server().raise(*number_);
  application_.note("window \"" + title_ + "\" front regardless");
}

void SimWindow::performClose() {
  if ((style_ & ui::StyleMask::closable) == 0) return;
  close();
}

void SimWindow::close() {
  if (released_ || !visible_) return;
  if (const auto delegate = delegate_.lock()) delegate->windowWillClose();
  visible_ = false;
  unzoomed_.reset();
  if (releasedWhenClosed_) {
    released_ = true;
    server().close(*number_);
    number_.reset();
  } else {
    server().orderOut(*number_);
  }
  application_.note("window \"" + title_ + "\" closed");
  application_.windowClosed(this);
}

bool SimWindow::isKeyWindow() const { return application_.keyWindow() == this; }

ui::OcclusionState SimWindow::occlusionState() const {
  if (!visible_ || !number_ || !server().isOnScreen(*number_)) return {false};
  const auto* own = server().window(*number_);
  std::vector<Rect> front;
  for (const auto& w : server().windows()) {
    if (w.number == *number_) break;
    if (server().isOnScreen(w.number) && !w.desktopElement && w.alpha > 0) {
      front.push_back(w.bounds.standardized());
    }
  }
  return {!covered(own->bounds.standardized(), front)};
}

bool SimWindow::userMove(Point origin) {
  if (released_ || !visible_ || (style_ & ui::StyleMask::titled) == 0) return false;
  setFrameOrigin(origin);
  application_.note("window \"" + title_ + "\" moved");
  return true;
}

bool SimWindow::userResize(Size size) {
  if (released_ || !visible_ || (style_ & ui::StyleMask::resizable) == 0) return false;
  setContentSize(size);
  application_.note("window \"" + title_ + "\" resized");
  return true;
}

bool SimWindow::userZoom() {
  if (released_ || !visible_ || !isZoomButtonEnabled()) return false;
  if (unzoomed_) {
    const Rect back = *unzoomed_;
    unzoomed_.reset();
    origin_ = back.origin;
    contentSize_ = {back.width() - 2 * borderWidth, back.height() - 2 * borderHeight};
  } else {
    unzoomed_ = frame();
    const auto screens = server().screenFrames();
    const Size screen = screens.empty() ? Size{} : screens.front().size;
    origin_ = {0, menuBarHeight};
    contentSize_ = {
        std::max(0.0, std::floor(screen.width / ui::pointsPerColumn) * ui::pointsPerColumn -
                          2 * borderWidth),
        std::max(0.0,
                 std::floor((screen.height - menuBarHeight) / ui::pointsPerRow) * ui::pointsPerRow -
                     2 * borderHeight)};
  }
  syncBounds();
  application_.note("window \"" + title_ + "\" zoomed");
  return true;
}

bool SimWindow::userClose() {
  if (released_ || !visible_ || (style_ & ui::StyleMask::closable) == 0) return false;
  performClose();
  return true;
}

ui::WindowChrome SimWindow::chrome() const {
  return {.title = title_,
          .closable = (style_ & ui::StyleMask::closable) != 0,
          .zoomable = hasZoomButton(),
          .zoomEnabled = isZoomButtonEnabled(),
          .isKey = isKeyWindow()};
}

ui::CellGrid SimWindow::render() { return content_.render(chrome(), contentSize_); }

bool SimWindow::validateMenuItem(const ui::MenuItem&) const {
  return (style_ & ui::StyleMask::closable) != 0;
}

void SimWindow::perform(std::string_view action, ui::MenuItem*) {
  if (action == "performClose:") performClose();
}

ui::Responder* SimWindow::focusedTextField() {
  const auto& key = content_.focusedKey();
  if (key.empty()) return nullptr;
  content_.layout(contentSize_);
  const auto* node = content_.node(key);
  return node && node->view && node->view->kind == ui::View::Kind::textField ? &field_ : nullptr;
}

bool SimWindow::FieldResponder::respondsTo(std::string_view action) const {
  return action == "undo:" || action == "redo:" || action == "cut:" || action == "copy:" ||
         action == "paste:" || action == "selectAll:";
}

void SimWindow::FieldResponder::perform(std::string_view action, ui::MenuItem*) {
  if (action == "undo:") view_.undo();
  if (action == "redo:") view_.redo();
  if (action == "cut:") view_.cut();
  if (action == "copy:") view_.copy();
  if (action == "paste:") view_.paste();
  if (action == "selectAll:") view_.selectAll();
}

}  // namespace palewick
