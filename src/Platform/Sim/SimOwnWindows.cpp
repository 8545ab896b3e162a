#include "Platform/Sim/SimOwnWindows.h"

#include <cstdio>

namespace palewick {

namespace {

constexpr std::uint64_t joinsAllSpaces = 0x1;

std::string number(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", value);
  return buffer;
}

std::string rectText(const Rect& rect) {
  return number(rect.origin.x) + " " + number(rect.origin.y) + " " + number(rect.size.width) + " " +
         number(rect.size.height);
}

std::string truth(bool on) { return on ? "true" : "false"; }

// Window-frame to window-server coordinates with the primary screen's height.
Rect quartz(const Rect& cocoa, const SimWindowServer& server) {
  const auto screens = server.screenFrames();
  const double height = screens.empty() ? 0 : screens.front().height();
  const Rect standard = cocoa.standardized();
  return Rect(standard.origin.x, height - standard.maxY(), standard.size.width,
              standard.size.height);
}

class Maker final : public WindowMaker {
 public:
  Maker(std::weak_ptr<SimOwnWindowsState> world, std::int32_t pid)
      : world_(std::move(world)), pid_(pid) {}
  std::shared_ptr<OwnWindow> makeWindow(const Rect& contentRect, std::uint64_t styleMask,
                                        std::int64_t backing, bool defer) override {
    return std::make_shared<SimOwnWindow>(
        world_, pid_, SimOwnWindow::Creation{contentRect, styleMask, backing, defer});
  }
  std::shared_ptr<View> makeView(const Rect& frame) override {
    return std::make_shared<SimView>(frame);
  }

 private:
  std::weak_ptr<SimOwnWindowsState> world_;
  std::int32_t pid_;
};

}  // namespace

void SimView::setWantsLayer(bool on) {
  writes_.push_back("wantsLayer " + truth(on));
  if (on && layer_ == nullptr) {
    layer_ = std::make_shared<SimLayer>("CALayer");
  }
}

void SimView::setLayerUsesCoreImageFilters(bool on) {
  writes_.push_back("layerUsesCoreImageFilters " + truth(on));
}

void SimView::resize(Size size) {
  const double dw = size.width - frame_.size.width;
  const double dh = size.height - frame_.size.height;
  frame_.size = size;
  if (layer_ == nullptr) return;
  // The view's own layer always fills it; its sublayers follow their masks.
  for (const auto& sublayer : layer_->sublayers()) {
    if (auto* sim = dynamic_cast<SimLayer*>(sublayer.get())) sim->superlayerResized(dw, dh);
  }
}

SimOwnWindow::SimOwnWindow(std::weak_ptr<SimOwnWindowsState> world, std::int32_t pid,
                           const Creation& creation)
    : world_(std::move(world)), creation_(creation), frame_(creation.contentRect) {
  const auto state = world_.lock();
  if (state == nullptr) return;
  number_ = state->server.open({.ownerPID = pid,
                                .bounds = quartz(frame_, state->server),
                                .layer = SimWindowServer::normalLayer,
                                .space = state->server.activeSpace(),
                                .orderedIn = false});
  state->windows[number_] = this;
}

SimOwnWindow::~SimOwnWindow() {
  if (const auto state = world_.lock(); state != nullptr && !closed_) {
    state->windows.erase(number_);
    state->server.close(number_);
  }
}

SimWindowServer* SimOwnWindow::server() const {
  const auto state = world_.lock();
  return state == nullptr || closed_ ? nullptr : &state->server;
}

void SimOwnWindow::setValue(const Boxed& value, std::string_view key) {
  values_.insert_or_assign(std::string(key), value);
  writes_.push_back(std::string(key) + " " + boxedText(value));
  if (key == "canHostLayersInWindowServer") armed_ = value == Boxed{true};
}

const Boxed* SimOwnWindow::value(std::string_view key) const {
  const auto found = values_.find(key);
  return found == values_.end() ? nullptr : &found->second;
}

void SimOwnWindow::setFrame(const Rect& frame, bool display) {
  writes_.push_back("frame " + rectText(frame) + (display ? " display" : ""));
  const Size old = frame_.size;
  frame_ = frame;
  if (auto* view = dynamic_cast<SimView*>(contentView_.get());
      view != nullptr && !(old == frame.size)) {
    view->resize(frame.size);
  }
  if (SimWindowServer* windows = server()) windows->setBounds(number_, quartz(frame, *windows));
}

void SimOwnWindow::orderWindow(WindowOrderingMode mode, std::int64_t relativeTo) {
  if (mode == WindowOrderingMode::out) {
    orderOut();
    return;
  }
  writes_.push_back("orderAbove " + std::to_string(relativeTo));
  SimWindowServer* windows = server();
  if (windows == nullptr || relativeTo < 0 || relativeTo > 0xFFFFFFFF) return;
  windows->orderAbove(number_, static_cast<WindowNumber>(relativeTo));
}

void SimOwnWindow::orderOut() {
  writes_.push_back("orderOut");
  if (SimWindowServer* windows = server()) windows->orderOut(number_);
}

void SimOwnWindow::setReleasedWhenClosed(bool on) {
  writes_.push_back("releasedWhenClosed " + truth(on));
}

void SimOwnWindow::setOpaque(bool on) { writes_.push_back("opaque " + truth(on)); }

void SimOwnWindow::setBackgroundColor(double white, double alpha) {
  writes_.push_back("backgroundColor white " + number(white) + " alpha " + number(alpha));
}

void SimOwnWindow::setHasShadow(bool on) {
  hasShadow_ = on;
  writes_.push_back("hasShadow " + truth(on));
}

void SimOwnWindow::setIgnoresMouseEvents(bool on) {
  ignoresMouseEvents_ = on;
  writes_.push_back("ignoresMouseEvents " + truth(on));
}

void SimOwnWindow::setAnimationBehavior(std::int64_t behavior) {
  writes_.push_back("animationBehavior " + std::to_string(behavior));
}

void SimOwnWindow::setCollectionBehavior(std::uint64_t behavior) {
  collectionBehavior_ = behavior;
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "0x%llx", static_cast<unsigned long long>(behavior));
  writes_.push_back(std::string("collectionBehavior ") + buffer);
  if (SimWindowServer* windows = server()) {
    windows->sendToSpace(number_, (behavior & joinsAllSpaces) != 0 ? SimWindowServer::allSpaces
                                                                   : windows->activeSpace());
  }
}

void SimOwnWindow::setContentView(std::shared_ptr<View> view) {
  writes_.push_back("contentView");
  if (auto* sim = dynamic_cast<SimView*>(view.get())) sim->resize(frame_.size);
  contentView_ = std::move(view);
}

bool SimOwnWindow::desaturates() const {
  SimWindowServer* windows = server();
  if (windows == nullptr || !armed_ || !windows->isOnScreen(number_)) return false;
  const auto* view = dynamic_cast<const SimView*>(contentView_.get());
  if (view == nullptr || view->simLayer() == nullptr) return false;
  for (const auto& sublayer : view->simLayer()->sublayers()) {
    const auto* sim = dynamic_cast<const SimLayer*>(sublayer.get());
    if (sim != nullptr && sim->desaturates()) return true;
  }
  return false;
}

SimOwnWindows::SimOwnWindows(SimWindowServer& server)
    : state_(std::make_shared<SimOwnWindowsState>(SimOwnWindowsState{server, {}})),
      listening_(
          server.listen([this](const SimWindowServer::Change& change) { windowChanged(change); })) {
}

std::unique_ptr<WindowMaker> SimOwnWindows::makerFor(std::int32_t pid) {
  return std::make_unique<Maker>(state_, pid);
}

SimOwnWindow* SimOwnWindows::find(SimWindowServer::WindowNumber number) const {
  const auto found = state_->windows.find(number);
  return found == state_->windows.end() ? nullptr : found->second;
}

std::vector<SimOwnWindow*> SimOwnWindows::all() const {
  std::vector<SimOwnWindow*> result;
  for (const auto& [number, window] : state_->windows) result.push_back(window);
  return result;
}

void SimOwnWindows::windowChanged(const SimWindowServer::Change& change) {
  if (change.kind == SimWindowServer::Change::Kind::closed) {
    const auto found = state_->windows.find(change.window);
    if (found != state_->windows.end()) {
      found->second->detach();
      state_->windows.erase(found);
    }
    return;
  }
  if (change.kind != SimWindowServer::Change::Kind::spaceSwitched || !spaceChangeDisarms_) return;
  for (const auto& [number, window] : state_->windows) window->disarm();
}

}  // namespace palewick
