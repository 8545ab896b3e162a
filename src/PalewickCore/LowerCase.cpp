#include "PalewickCore/LowerCase.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <cstdint>
#include <limits>

namespace palewick {

void LowerCase::asciiInPlace(std::string& text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
}

std::string LowerCase::ascii(std::string_view text) {
  std::string result(text);
  asciiInPlace(result);
  return result;
}

std::string LowerCase::full(std::string_view text) {
  // ICU counts UTF-16 units in 32 bits; a UTF-8 byte is at most one unit.
  if (text.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) {
    return std::string(text);
  }
  icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  unicode.toLower(icu::Locale::getRoot());
  std::string result;
  unicode.toUTF8String(result);
  return result;
}

}  // namespace palewick
