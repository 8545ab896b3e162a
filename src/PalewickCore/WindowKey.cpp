#include "PalewickCore/WindowKey.h"

#include <string_view>

namespace palewick {

std::string WindowKey::description() const { return browser + "#" + std::to_string(window); }

}  // namespace palewick

std::size_t std::hash<palewick::WindowKey>::operator()(
    const palewick::WindowKey& key) const noexcept {
  const std::size_t first = std::hash<std::string_view>{}(key.browser);
  const std::size_t second = std::hash<std::int64_t>{}(key.window);
  // Combined in order, so keys that differ in either part rarely collide.
  return first ^ (second + 0x9e3779b97f4a7c15ULL + (first << 6) + (first >> 2));
}
