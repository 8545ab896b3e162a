#include "PalewickCore/Whitespace.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace palewick {

bool Whitespace::isTrimmed(char32_t scalar) {
  if (scalar == 0x09 || (scalar >= 0x0A && scalar <= 0x0D) || scalar == 0x85 || scalar == 0x2028 ||
      scalar == 0x2029) {
    return true;
  }
  return u_charType(static_cast<UChar32>(scalar)) == U_SPACE_SEPARATOR;
}

std::string Whitespace::trimmed(std::string_view text) {
  // ICU walks texts with 32-bit offsets; no host or name comes near that size.
  if (text.size() > static_cast<std::size_t>(INT32_MAX)) return std::string(text);
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  int32_t start = 0;
  while (start < length) {
    int32_t next = start;
    UChar32 scalar = 0;
    U8_NEXT(bytes, next, length, scalar);
    if (scalar < 0 || !isTrimmed(static_cast<char32_t>(scalar))) break;
    start = next;
  }
  int32_t end = length;
  while (end > start) {
    int32_t previous = end;
    UChar32 scalar = 0;
    U8_PREV(bytes, start, previous, scalar);
    if (scalar < 0 || !isTrimmed(static_cast<char32_t>(scalar))) break;
    end = previous;
  }
  return std::string(
      text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
}

}  // namespace palewick
