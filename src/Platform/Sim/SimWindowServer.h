#pragma once

// The simulated desktop's window server: every application's windows in one front-to-back
// order, the Spaces they are on, the attached screens, and the window lists and screen frames
// the program reads. It also keeps what each window shows (its scenario name, title, the
// address of the tab a browser window shows, the id scripts know it by), the one place the
// browsers, accessibility and the compositor read it from. The desktop owns one
// (`SimDesktop::windowServer()`) and, as a DesktopComponent, hides, shows, raises and closes an
// application's windows as the desktop acts on it. Each change is reported to every listener
// (`listen`), after the change; the window-server event bridge, accessibility and the compositor
// listen. Main thread.
//
// Behaviour the simulator fixes where the platform leaves it open:
// - A window of a higher layer always stands in front of one of a lower layer; a window opens,
//   and is raised, at the front of its layer, and is lowered to the back of it.
// - Only the list options 0, 1, 16 and 17 relative to the null window are modelled; any other
//   option or relative window gives nothing.
// - A description holds the five keys the program reads and no others; numbers, owner and layer
//   are integers, bounds and alpha floating numbers.
// - A list is built once per change of the server's state (windows, Spaces, screens, hidden
//   owners, faults) and option; until the next change every query with that option hands out
//   the same snapshot.
// - Windows are numbered from 100 upwards in the order they open, skipping numbers in use.
// - Ordering a window above another of a different layer puts it as near to that window as its
//   own layer allows (the front of its layer when the other's is higher, the back when lower).
// - Hiding an application reports one ownerHidden for it (not one change per window); showing
//   it, one ownerShown.
// - Quitting closes the application's windows front-most first, while it is still live (unless
//   the desktop quits it so that they vanish or linger, SimDesktop::QuitWindows).
// - Activating moves the application's windows to the front of their layers, keeping their
//   order among themselves (front-most first); each of its windows whose place changed is
//   reported reordered, front-most first; the windows they passed are not reported.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Platform/Notifications.h"
#include "Platform/PropertyList.h"
#include "Platform/Rect.h"
#include "Platform/Sim/DesktopComponent.h"
#include "Platform/WindowServer.h"

namespace palewick {

class SimWindowServer final : public WindowServer, public DesktopComponent {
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
    // What it shows.
    std::string name = {};                      // its name in a scenario; may be empty
    std::string title = {};                     // the window's title
    std::optional<std::string> tab = {};        // the address its tab shows; absent: no tab
    std::int64_t scriptID = 0;                  // the id scripts know it by
    std::optional<std::string> pageTitle = {};  // the title of the page its tab shows, if given
    // What its title bar shows: the page title of its tab (given, else the tab's host), else
    // its title.
    std::string shownTitle() const;
    // The host of the address its tab shows; empty without a tab.
    std::string tabHost() const;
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
    std::string name = {};
    std::string title = {};
    std::optional<std::string> tab = {};
    std::optional<std::int64_t> scriptID = std::nullopt;  // absent: the window's number
    std::optional<std::string> pageTitle = {};
  };

  // `pid` is set for ownerHidden and ownerShown and, since the window is gone or its owner is
  // wanted, for closed, tabChanged and titleChanged.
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
      ownerHidden,  // `window` is 0
      ownerShown,
      spaceSwitched,   // `space` is the new active Space
      screensChanged,  // a screen was attached or removed
      tabChanged,      // the window shows another address (or no tab any more)
      titleChanged,
    };
    Kind kind = Kind::opened;
    WindowNumber window = 0;
    std::int32_t pid = 0;
    SpaceID space = 0;
    // A closed window that left the lists without a close event: its owner ended abruptly.
    bool withoutEvent = false;
    bool operator==(const Change&) const = default;
  };
  using Listener = std::function<void(const Change&)>;

  SimWindowServer() = default;

  // WindowServer
  InfoList copyWindowInfo(std::uint32_t option, std::uint32_t relativeTo) const override;
  std::vector<Rect> screenFrames() const override { return screens_; }

  // Adds a listener of every change below, called after the change, in the order listeners
  // were added. Destroying the token removes it; a token may outlive the server. A listener
  // added or removed while a change is reported takes effect from the next change.
  [[nodiscard]] ObserverToken listen(Listener listener);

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
  // What a window shows; false when it does not exist or already shows it.
  // A tab's page has the title given, or none known (its host shows).
  bool setTab(WindowNumber window, std::optional<std::string> address,
              std::optional<std::string> pageTitle = std::nullopt);
  bool setTitle(WindowNumber window, std::string title);

  // An application's windows: hidden or shown, moved to the front, closed. The desktop calls
  // these through its hooks; tests may call them directly.
  void raiseWindowsOf(std::int32_t pid);
  void closeWindowsOf(std::int32_t pid);
  // The windows leave the lists as a crashed or force-quit application's do: reported closed,
  // front-most first, but without a window-server close event.
  void dropWindowsOf(std::int32_t pid);
  // The next quit of `pid` leaves its windows in the lists (until dropWindowsOf).
  void keepWindowsAtQuit(std::int32_t pid) { keptAtQuit_.insert(pid); }

  // DesktopComponent
  void processActivating(SimProcess& process) override;
  void processHiding(SimProcess& process) override;
  void processUnhiding(SimProcess& process) override;
  void processQuitting(SimProcess& process) override;

  // Screens, in window-frame coordinates; the first is the primary.
  void addScreen(const Rect& frame);
  bool removeScreen(std::size_t index);
  void removeAllScreens();

  // Reading back.
  const Window* window(WindowNumber number) const;
  const std::vector<Window>& windows() const { return order_; }  // front-most first
  std::vector<WindowNumber> windowsOf(std::int32_t pid) const;   // front-most first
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
  void setFrontMostEntryWithoutNumber(bool on);
  // Queries with this option give nothing.
  void setQueryFails(std::uint32_t option, bool fails);

 private:
  struct DescriptionFault {
    std::map<std::string, std::optional<plist::Value>, std::less<>> keys;  // absent: removed
    std::optional<plist::Value> replacement;
  };

  // A list built at `version`; out of date once the state has changed since.
  struct Snapshot {
    std::uint64_t version = 0;
    InfoList list;
  };

  bool isOnScreen(const Window& window) const;
  // Every change of what a list could show goes through here.
  void changed() { ++version_; }
  plist::Array buildWindowInfo(std::uint32_t option) const;
  plist::Value describe(const Window& window) const;
  Window* find(WindowNumber number);
  std::vector<Window>::iterator frontOfLayer(std::int64_t layer);
  void report(Change change);
  bool remove(WindowNumber window, bool withoutEvent);

  std::vector<Window> order_;
  std::vector<Rect> screens_;
  std::set<std::int32_t> keptAtQuit_;
  std::set<std::int32_t> hiddenOwners_;
  SpaceID activeSpace_ = 1;
  WindowNumber nextNumber_ = firstWindowNumber;
  struct Listeners {
    std::map<std::uint64_t, Listener> byId;
    std::uint64_t next = 1;
  };

  std::map<WindowNumber, DescriptionFault> faults_;
  std::set<std::uint32_t> failingOptions_;
  bool frontMostWithoutNumber_ = false;
  std::uint64_t version_ = 1;
  mutable std::map<std::uint32_t, Snapshot> snapshots_;  // by option
  std::shared_ptr<Listeners> listeners_ = std::make_shared<Listeners>();
};

}  // namespace palewick
