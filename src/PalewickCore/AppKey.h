#pragma once

// App rule keys: "app:" followed by a bundle identifier, compared exactly and case-sensitively.
// Stateless; any thread.

#include <optional>
#include <string>
#include <string_view>

namespace palewick {

class AppKey {
 public:
  AppKey() = delete;

  static constexpr std::string_view prefix = "app:";

  // "app:" + `bundleID` unchanged; absent when the identifier is empty or holds anything but
  // ASCII letters, digits, "-", "." and "_". Neither trimmed nor case-folded.
  static std::optional<std::string> make(std::string_view bundleID);

  static bool isApp(std::string_view key);

  // The key without "app:"; absent when it does not begin with "app:".
  static std::optional<std::string> bundleID(std::string_view key);
};

}  // namespace palewick
