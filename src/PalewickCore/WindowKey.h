#pragma once

// The name of one sensed window: the bundle identifier of the program that owns it and that
// program's own number for the window. A map key of the tracker and the gray controller while
// the window is sensed; meaningful only while its program runs, so no file ever keeps one. A
// plain value; any thread.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace palewick {

struct WindowKey {
  // The browser's bundle identifier, or for an app window the app's.
  std::string browser;
  // The browser script's window id, or for an app window the window server's number.
  std::int64_t window = 0;

  // `browser`, "#" and `window` in decimal: "com.google.Chrome#42".
  std::string description() const;

  bool operator==(const WindowKey&) const = default;
};

}  // namespace palewick

// Formed from `browser` and then `window`.
template <>
struct std::hash<palewick::WindowKey> {
  std::size_t operator()(const palewick::WindowKey& key) const noexcept;
};
