#pragma once

// Carries out one key verb (see KeyMap) on a window's content: focus, editing, pressing,
// stepping, the edit commands typed with Command (z, Z, x, c, v, a) and paging the scroll view
// that holds the focus (or the first one). Window and application commands (Command-W, ...)
// are not the content's: `perform` answers false for them and for verbs it does not know, so
// the caller passes them on. Main thread only.

#include <optional>
#include <string>

#include "Platform/UI/HostingView.h"
#include "Platform/UI/KeyMap.h"

namespace palewick::ui {

class KeyDispatch {
 public:
  // One page: the scrolled area's height less one row, at least one row.
  static bool perform(HostingView& view, Size contentSize, const KeyAction& action);
  // The scroll view, form or list that pages move: the innermost holding the focus, else the
  // first in the layout; none when there is none (the root's key is empty).
  static std::optional<std::string> scrollTarget(HostingView& view, Size contentSize);
};

}  // namespace palewick::ui
