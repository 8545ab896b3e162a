#pragma once

// The user's request for one window, kept by the gray controller per window key and handed to
// the visit tracker at every reading. Any thread.

namespace palewick {

enum class WindowRequest {
  // The same as having no request: the window follows its rule.
  followSettings,
  // Gray, whatever the window shows and whatever its rule says.
  grayThisWindow,
};

}  // namespace palewick
