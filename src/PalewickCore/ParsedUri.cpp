#include "PalewickCore/ParsedUri.h"

namespace palewick {

ParsedUri::ParsedUri(std::string_view text) {
  if (text.size() > longestText) return;
  const char* errorPosition = nullptr;
  parsed_ = uriParseSingleUriExA(&uri_, text.data(), text.data() + text.size(), &errorPosition) ==
            URI_SUCCESS;
}

ParsedUri::~ParsedUri() {
  if (parsed_) uriFreeUriMembersA(&uri_);
}

std::string_view ParsedUri::text(const UriTextRangeA& range) {
  if (range.first == nullptr || range.afterLast == nullptr) return {};
  return {range.first, static_cast<std::size_t>(range.afterLast - range.first)};
}

std::string ParsedUri::unescaped(std::string_view text) {
  // The parser decodes a zero-terminated text in place and stops at its terminator, so a
  // decoded zero byte is kept and an undecoded one ends the text early: cut at it first.
  std::string result(text.substr(0, text.find('\0')));
  const char* end = uriUnescapeInPlaceExA(result.data(), URI_FALSE, URI_BR_DONT_TOUCH);
  result.resize(static_cast<std::size_t>(end - result.data()));
  return result;
}

}  // namespace palewick
