#pragma once

// The fixed list of browsers whose sites the application senses, in catalog order, and the
// lookup from a bundle identifier to its row. Constant data; any thread.

#include <optional>
#include <span>
#include <string_view>

#include "PalewickApp/Browser.h"

namespace palewick {

class BrowserCatalog {
 public:
  static std::span<const Browser> browsers();

  // A copy of the first row with exactly this bundle identifier (case-sensitive).
  static std::optional<Browser> browser(std::string_view bundleID);
};

}  // namespace palewick
