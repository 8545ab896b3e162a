#pragma once

// One address parsed by uriparser, held safely: text too long for the parser's 32-bit lengths
// is refused before parsing, the parse is freed with the value on every path, and its ranges
// read as views. Also the parser's percent-decoding. Not copyable; any thread.

#include <uriparser/Uri.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace palewick {

class ParsedUri {
 public:
  // The longest text handed to the parser (or to ICU, which measures in the same lengths): a
  // quarter of the range, so that escaping every byte still fits.
  static constexpr std::size_t longestText = std::numeric_limits<std::int32_t>::max() / 4;

  // Parses `text` as one RFC 3986 reference. `text` must outlive this value, whose ranges lead
  // into it.
  explicit ParsedUri(std::string_view text);
  ~ParsedUri();
  ParsedUri(const ParsedUri&) = delete;
  ParsedUri& operator=(const ParsedUri&) = delete;

  // The parse; null when the text did not parse or was longer than `longestText`.
  const UriUriA* get() const { return parsed_ ? &uri_ : nullptr; }

  // The characters of a range of the parse; empty for an absent range.
  static std::string_view text(const UriTextRangeA& range);

  // `text` with every "%" that starts two hexadecimal digits decoded to its byte; any other
  // character, a lone "%" and "+" included, unchanged.
  static std::string unescaped(std::string_view text);

 private:
  UriUriA uri_{};
  bool parsed_ = false;
};

}  // namespace palewick
