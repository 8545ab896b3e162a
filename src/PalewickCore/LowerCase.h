#pragma once

// Lower-casing texts: ASCII letters only (scheme names, property-list keys, host names the
// parser gives), or the full Unicode mapping of typed text. Pure; any thread.

#include <string>
#include <string_view>

namespace palewick {

class LowerCase {
 public:
  LowerCase() = delete;

  // The letters A to Z in place as a to z; every other byte unchanged.
  static void asciiInPlace(std::string& text);

  // A copy of `text` with the letters A to Z as a to z.
  static std::string ascii(std::string_view text);

  // The full Unicode lower-case mapping of UTF-8 text in the root locale (one character may
  // become several). Text longer than ICU can measure comes back unchanged.
  static std::string full(std::string_view text);
};

}  // namespace palewick
