#include "Platform/Utf8Text.h"

#include <unicode/utf8.h>

#include <cstdint>
#include <limits>

namespace palewick {

bool Utf8Text::isWellFormed(std::string_view text) {
  // ICU walks int32_t offsets; no text read here comes near that size.
  if (text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    return false;
  }
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  for (std::int32_t at = 0; at < length;) {
    UChar32 c = 0;
    U8_NEXT(bytes, at, length, c);
    if (c < 0) return false;
  }
  return true;
}

}  // namespace palewick
