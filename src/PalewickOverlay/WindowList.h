#pragma once

// The overlay module's read-only view of the window server's window lists. Keeps nothing:
// every call queries the window server afresh, so two calls may see different lists. A
// description that lacks a value the call needs, or holds one of another type, is passed over
// without a word; a query that gives nothing, or a list with an entry that is not a
// dictionary, counts as an empty list. Main thread.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "PalewickOverlay/ForeignWindow.h"
#include "PalewickOverlay/Geometry.h"
#include "PalewickOverlay/StackedWindow.h"
#include "Platform/PropertyList.h"
#include "Platform/WindowServer.h"

namespace palewick {

class WindowList {
 public:
  // The on-screen list (desktop elements left out), front-most first.
  static std::vector<plist::Dictionary> onScreen(const WindowServer& server);

  // Every on-screen window with a number, owner, layer and bounds, front-most first: menu-bar
  // items, panels and the program's own overlays included. Alpha is 1.0 unless a number.
  static std::vector<StackedWindow> stack(const WindowServer& server);

  // One entry per given number, in the given order: its index among the on-screen windows that
  // have a number (0 = front-most), or -1 when it is not on screen.
  static std::vector<std::int64_t> positions(std::span<const std::int64_t> numbers,
                                             const WindowServer& server);

  // The ordinary (layer 0) windows of process `pid`: the on-screen ones front-most first, then
  // those only the list of all windows holds (other Spaces, minimized, hidden), in its order.
  static std::vector<ForeignWindow> windows(std::int32_t pid, const WindowServer& server);
  // The same, the frames flipped with the screens the caller read.
  static std::vector<ForeignWindow> windows(std::int32_t pid, const WindowServer& server,
                                            const Geometry::Screens& screens);
};

}  // namespace palewick
