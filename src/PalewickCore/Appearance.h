#pragma once

// The visit tracker's verdict for one window in one reading; the gray controller lays the gray
// overlay over exactly the windows that get `gray`. Any thread.

namespace palewick {

enum class Appearance {
  // No rule covers what the window shows, and no request grays it.
  notListed,
  // A rule covers it, and the window stays in color.
  color,
  gray,
};

}  // namespace palewick
