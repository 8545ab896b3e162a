#include "PalewickApp/OverlaySet.h"

#include <array>
#include <utility>
#include <vector>

#include "PalewickOverlay/Geometry.h"
#include "PalewickOverlay/WindowEvents.h"
#include "PalewickOverlay/WindowList.h"

namespace palewick {

namespace {

constexpr std::array<std::uint32_t, 5> handledEvents{
    SkyLight::windowClosed, SkyLight::windowMoved, SkyLight::windowResized,
    SkyLight::windowReordered, SkyLight::windowHidden};

bool sameFrame(const Rect& a, const Rect& b) {
  return a.origin.x == b.origin.x && a.origin.y == b.origin.y && a.size.width == b.size.width &&
         a.size.height == b.size.height;
}

}  // namespace

// What the window-server callback reaches for this copy: the set, held by the relay that the set
// owns, so an event after the set is gone finds nobody.
class OverlaySet::EventRelay final : public WindowEventHandler {
 public:
  explicit EventRelay(OverlaySet& set) : set_(set) {}
  void handle(std::uint32_t event, std::int64_t window) override { set_.handle(event, window); }

 private:
  OverlaySet& set_;
};

OverlaySet::OverlaySet(PlatformServices& services, Log& log, std::function<void()> scheduleRead)
    : services_(services),
      log_(log),
      scheduleRead_(std::move(scheduleRead)),
      skyLight_(services.dynamicLoader),
      grayOverlay_(services.objectRuntime, services.dynamicLoader, services.windowMaker),
      available_(skyLight_.isAvailable() && grayOverlay_.isAvailable()) {}

OverlaySet::~OverlaySet() = default;

void OverlaySet::start() {
  relay_ = std::make_shared<EventRelay>(*this);
  WindowEvents::setHandler(relay_);
  for (const std::uint32_t event : handledEvents) {
    skyLight_.onEvent(event, &WindowEvents::callback);
  }
}

void OverlaySet::remove(std::int64_t number, std::string_view reason) {
  const auto found = overlays_.find(number);
  if (found == overlays_.end()) return;
  const std::shared_ptr<OwnWindow> overlay = std::move(found->second);
  overlays_.erase(found);
  overlay->orderOut();
  log_.line("window " + std::to_string(number) + " back to color: " + std::string(reason));
}

void OverlaySet::removeWhere(const std::function<bool(std::int64_t)>& leaves,
                             const std::function<std::string(std::int64_t)>& why) {
  std::vector<std::int64_t> leaving;
  for (const auto& [number, overlay] : overlays_) {
    if (leaves(number)) leaving.push_back(number);
  }
  for (const std::int64_t number : leaving) remove(number, why(number));
}

void OverlaySet::place(const ForeignWindow& window) {
  std::shared_ptr<OwnWindow>& slot = overlays_[window.number];
  if (!slot) {
    log_.line("graying window " + std::to_string(window.number));
    slot = grayOverlay_.make(window.frame);
  }
  OwnWindow& overlay = *slot;
  if (!sameFrame(overlay.frame(), window.frame)) overlay.setFrame(window.frame, true);
  const std::array<std::int64_t, 2> numbers{overlay.windowNumber(), window.number};
  const std::vector<std::int64_t> positions =
      WindowList::positions(numbers, services_.windowServer);
  if (positions[0] >= 0 && positions[0] <= positions[1]) return;
  overlay.orderWindow(WindowOrderingMode::above, window.number);
}

void OverlaySet::handle(std::uint32_t event, std::int64_t window) {
  if (event == SkyLight::windowClosed || event == SkyLight::windowHidden) {
    remove(window, event == SkyLight::windowClosed ? "its window closed" : "its window was hidden");
    scheduleRead_();
    return;
  }
  const auto found = overlays_.find(window);
  if (found == overlays_.end()) return;
  OwnWindow& overlay = *found->second;
  if (event != SkyLight::windowReordered) {
    if (const auto bounds = skyLight_.bounds(window)) {
      overlay.setFrame(Geometry::cocoa(*bounds, services_.windowServer), true);
    }
  }
  overlay.orderWindow(WindowOrderingMode::above, window);
}

void OverlaySet::rearm() {
  for (const auto& [number, overlay] : overlays_) grayOverlay_.rearm(*overlay);
}

}  // namespace palewick
