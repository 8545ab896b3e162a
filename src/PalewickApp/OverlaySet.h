#pragma once

// The gray controller's overlays: one overlay window per grayed screen window, keyed by the
// number of the window it covers, with the window-server bridge that keeps them on their windows
// between readings. A reading places the overlays of the windows that must be gray and removes
// the others, each removal logged with its reason; the window server's move, resize and reorder
// events re-frame and re-order an overlay at once, its close and hide events remove one and ask
// for a reading; a Space change re-arms them all. The controller owns the set and starts it
// once; the window-server callback reaches it through the copy's slot (WindowEvents). Lines go
// to the controller's log. Main thread.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "PalewickOverlay/ForeignWindow.h"
#include "PalewickOverlay/GrayOverlay.h"
#include "PalewickOverlay/SkyLight.h"
#include "Platform/Log.h"
#include "Platform/OwnWindows.h"
#include "Platform/PlatformServices.h"

namespace palewick {

class OverlaySet {
 public:
  using Overlays = std::map<std::int64_t, std::shared_ptr<OwnWindow>>;

  // `log` and the services outlive the set; `scheduleRead` asks the controller for a reading.
  OverlaySet(PlatformServices& services, Log& log, std::function<void()> scheduleRead);
  OverlaySet(const OverlaySet&) = delete;
  OverlaySet& operator=(const OverlaySet&) = delete;
  ~OverlaySet();

  // The window server's bridge and the backdrop layer are both there (the second asked only
  // when the first is): without them no overlay is ever made.
  bool isAvailable() { return available_; }

  // Once: the event callback for the five handled events, and this set in the copy's slot.
  void start();

  // Lays or re-lays the overlay of `window`, which must be gray: made on first use ("graying
  // window N"), framed only when its frame differs, ordered above the window only when not
  // already in front of it.
  void place(const ForeignWindow& window);
  // Orders the overlay of `number` out and drops it, logging "window N back to color: " and the
  // reason; nothing when it has none.
  void remove(std::int64_t number, std::string_view reason);
  // Removes, in the map's order, every overlay for which `leaves` holds, each with the reason
  // `why` gives for its number.
  void removeWhere(const std::function<bool(std::int64_t)>& leaves,
                   const std::function<std::string(std::int64_t)>& why);
  // A window-server event for window `window`.
  void handle(std::uint32_t event, std::int64_t window);
  // After a change of the active Space.
  void rearm();
  // Asks the window server for the events of exactly these windows.
  void requestEvents(std::span<const std::int64_t> windows) { skyLight_.requestEvents(windows); }

  const Overlays& overlays() const { return overlays_; }
  bool empty() const { return overlays_.empty(); }

 private:
  class EventRelay;

  PlatformServices& services_;
  Log& log_;
  std::function<void()> scheduleRead_;
  SkyLight skyLight_;
  GrayOverlay grayOverlay_;
  bool available_;
  Overlays overlays_;
  std::shared_ptr<EventRelay> relay_;
};

}  // namespace palewick
