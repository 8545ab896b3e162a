#pragma once

// The simulated desktop's window server: every application's windows in one front-to-back
// order, the Spaces they are on, the attached screens, and the window lists and screen frames
// the program reads. Tests and the desktop drive it; each change is reported to one observer,
// from which the desktop posts its window-server events and accessibility notifications.
// Main thread.
//
// Behaviour the simulator fixes where the platform leaves it open:
// - A window of a higher layer always stands in front of one of a lower layer; a window opens,
//   and is raised, at the front of its layer, and is lowered to the back of it.
// - Only the list options 0, 1, 16 and 17 relative to the null window are modelled; any other
//   option or relative window gives nothing.
// - A description holds the five keys the program reads and no others; numbers, owner and layer
//   are integers, bounds and alpha floating numbers.
// - Windows are numbered from 100 upwards in the order they open, skipping numbers in use.
// - Ordering a window above another of a different layer puts it as near to that window as its
//   own layer allows (the front of its layer when the other's is higher, the back when lower).

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Platform/PropertyList.h"
#include "Platform/Rect.h"
#include "Platform/WindowServer.h"

namespace palewick {

class SimWindowServer final : public WindowServer {
 public:
  using WindowNumber = std::uint32_t;
  using SpaceID = std::int64_t;

  // The Space of a window shown on every Space.
  static constexpr SpaceID allSpaces = 0;
  static constexpr WindowNumber firstWindowNumber = 100;

  // Common layers.
  static constexpr std::int64_t normalLayer = 0;
  static constexpr std::int64_t floatingLayer = 3;
  static constexpr std::int64_t modalPanelLayer = 8;
  static constexpr std::int64_t dockLayer = 20;
  static constexpr std::int64_t mainMenuLayer = 24;
  static constexpr std::int64_t statusLayer = 25;
  static constexpr std::int64_t popUpMenuLayer = 101;
  static constexpr std::int64_t screenSaverLayer = 1000;
  static constexpr std::int64_t desktopLayer = -2147483623;

  struct Window {
    WindowNumber number = 0;
    std::int32_t ownerPID = 0;
    std::int64_t layer = normalLayer;
    double alpha = 1.0;
    Rect bounds = {};  // window-server coordinates; fractional, empty or NaN allowed
    SpaceID space = 1;
    bool minimized = false;
    bool orderedIn = true;
    bool desktopElement = false;  // wallpaper and desktop icons
  };

  // What `open` makes; `number` absent picks the next free number.
  struct WindowSpec {
    std::int32_t ownerPID = 0;
    Rect bounds = {};
    std::int64_t layer = normalLayer;
    double alpha = 1.0;
    SpaceID space = 1;
    std::optional<WindowNumber> number = std::nullopt;
    bool minimized = false;
    bool orderedIn = true;
    bool desktopElement = false;
  };

  struct Change {
    enum class Kind {
      opened,
      moved,    // the bounds' origin changed
      resized,  // the bounds' size changed
      reordered,
      minimized,
      restored,
      orderedOut,
      orderedIn,
      closed,
      sentToSpace,
      ownerHidden,  // `pid` is set, `window` is 0
      ownerShown,
      spaceSwitched,   // `space` is the new active Space
      screensChanged,  // a screen was attached or removed
    };
    Kind kind;
    WindowNumber window = 0;
    std::int32_t pid = 0;
    SpaceID space = 0;
    bool operator==(const Change&) const = default;
  };
  using Observer = std::function<void(const Change&)>;

  SimWindowServer() = default;

  // WindowServer
  std::optional<plist::Array> copyWindowInfo(std::uint32_t option,
                                             std::uint32_t relativeTo) const override;
  std::vector<Rect> screenFrames() const override { return screens_; }

  // The one observer of every change below, called after the change; empty for none.
  void setObserver(Observer observer) { observer_ = std::move(observer); }

  // Opens a window at the front of its layer. Throws std::invalid_argument when the chosen
  // number is 0 or in use.
  WindowNumber open(const WindowSpec& spec);

  // Each of these returns false and reports nothing when the window does not exist or is
  // already in the asked state.
  bool move(WindowNumber window, Point origin);
  bool resize(WindowNumber window, Size size);
  bool setBounds(WindowNumber window, const Rect& bounds);  // reports moved, then resized
  bool raise(WindowNumber window);
  bool lower(WindowNumber window);
  // Orders `window` in, directly in front of `relativeTo`: reports orderedIn when it was out,
  // then reordered when its place changed.
  bool orderAbove(WindowNumber window, WindowNumber relativeTo);
  bool minimize(WindowNumber window);
  bool restore(WindowNumber window);
  bool orderOut(WindowNumber window);
  bool orderIn(WindowNumber window);
  bool close(WindowNumber window);
  bool sendToSpace(WindowNumber window, SpaceID space);
  bool setOwnerHidden(std::int32_t pid, bool hidden);
  bool setActiveSpace(SpaceID space);

  // Screens, in window-frame coordinates; the first is the primary.
  void addScreen(const Rect& frame);
  bool removeScreen(std::size_t index);
  void removeAllScreens();

  // Reading back.
  const Window* window(WindowNumber number) const;
  const std::vector<Window>& windows() const { return order_; }  // front-most first
  bool isOnScreen(WindowNumber number) const;
  SpaceID activeSpace() const { return activeSpace_; }
  bool isOwnerHidden(std::int32_t pid) const { return hiddenOwners_.contains(pid); }

  // Faults, kept until cleared. A window's description holds `value` under `key`, or lacks
  // the key; or the whole description is `value` (e.g. a text instead of a dictionary).
  void setDescriptionValue(WindowNumber window, std::string_view key, plist::Value value);
  void removeDescriptionKey(WindowNumber window, std::string_view key);
  void replaceDescription(WindowNumber window, plist::Value value);
  void clearDescriptionFaults(WindowNumber window);
  // The first entry of every list lacks its window number, whichever window it is.
  void setFrontMostEntryWithoutNumber(bool on) { frontMostWithoutNumber_ = on; }
  // Queries with this option give nothing.
  void setQueryFails(std::uint32_t option, bool fails);

 private:
  struct DescriptionFault {
    std::map<std::string, std::optional<plist::Value>, std::less<>> keys;  // absent: removed
    std::optional<plist::Value> replacement;
  };

  bool isOnScreen(const Window& window) const;
  plist::Value describe(const Window& window) const;
  Window* find(WindowNumber number);
  std::vector<Window>::iterator frontOfLayer(std::int64_t layer);
  void report(Change change) const;

  std::vector<Window> order_;
  std::vector<Rect> screens_;
  std::set<std::int32_t> hiddenOwners_;
  SpaceID activeSpace_ = 1;
  WindowNumber nextNumber_ = firstWindowNumber;
  std::map<WindowNumber, DescriptionFault> faults_;
  std::set<std::uint32_t> failingOptions_;
  bool frontMostWithoutNumber_ = false;
  Observer observer_;
};

}  // namespace palewick
