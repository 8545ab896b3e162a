#pragma once

// The whitespace and newline characters trimmed from typed hosts and app names: Unicode
// general category Zs, tab, U+000A to U+000D, U+0085, U+2028 and U+2029. Pure; any thread.

#include <string>
#include <string_view>

namespace palewick {

class Whitespace {
 public:
  Whitespace() = delete;

  static bool isTrimmed(char32_t scalar);

  // `text` without those characters at either end. Invalid UTF-8 is kept as it is, and so is
  // a text of 2 GiB or more.
  static std::string trimmed(std::string_view text);
};

}  // namespace palewick
