#include "PalewickCore/AddressText.h"

#include "Platform/HexText.h"

namespace palewick {

namespace {

void appendEscape(std::string& result, unsigned char byte) {
  result += '%';
  HexText::appendByte(result, byte);
}

bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// RFC 3986 pchar without "%", plus "/" and "?": what a path, query or fragment holds raw.
bool isAllowedAfterAuthority(char c) {
  constexpr std::string_view others = "-._~!$&'()*+,;=:@/?";
  return isAlpha(c) || (c >= '0' && c <= '9') || others.find(c) != std::string_view::npos;
}

// The length of "scheme://authority" at the start of `text`; 0 when it does not start so.
std::size_t authorityEnd(std::string_view text) {
  const std::size_t separator = text.find("://");
  if (separator == std::string_view::npos || separator == 0 || !isAlpha(text[0])) return 0;
  for (char c : text.substr(0, separator)) {
    if (!isAlpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return 0;
  }
  const std::size_t end = text.find_first_of("/?#", separator + 3);
  return end == std::string_view::npos ? text.size() : end;
}

}  // namespace

std::string AddressText::percentEncodingNonAscii(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      result += c;
    } else {
      appendEscape(result, byte);
    }
  }
  return result;
}

std::string AddressText::percentEncodingInvalid(std::string_view text) {
  const std::size_t rest = authorityEnd(text);
  if (rest == 0) return percentEncodingNonAscii(text);
  std::string result = percentEncodingNonAscii(text.substr(0, rest));
  result.reserve(text.size());
  bool inFragment = false;
  for (std::size_t i = rest; i < text.size(); ++i) {
    const char c = text[i];
    const bool escape = c == '%' && i + 2 < text.size() && HexText::isDigit(text[i + 1]) &&
                        HexText::isDigit(text[i + 2]);
    if (isAllowedAfterAuthority(c) || escape || (c == '#' && !inFragment)) {
      inFragment = inFragment || c == '#';
      result += c;
    } else {
      appendEscape(result, static_cast<unsigned char>(c));
    }
  }
  return result;
}

}  // namespace palewick
