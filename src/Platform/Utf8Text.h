#pragma once

// Whether bytes are well-formed UTF-8, checked by ICU: texts read from outside (a property
// list, a web app's manifest) are refused before a writer that demands UTF-8 meets them. Pure;
// any thread.

#include <string_view>

namespace palewick {

class Utf8Text {
 public:
  Utf8Text() = delete;

  // True when every byte belongs to a well-formed UTF-8 sequence (the empty text included).
  static bool isWellFormed(std::string_view text);
};

}  // namespace palewick
