#pragma once

// Web host keys: turning a typed host or an address into the normalized host that names a web
// rule, and the label-boundary test of whether a rule's host covers a host. Stateless; any
// thread.

#include <optional>
#include <string>
#include <string_view>

namespace palewick {

class Host {
 public:
  Host() = delete;

  // The host of a typed host or address: trimmed, lower-cased, without trailing full stops,
  // scheme, user information, port, path, query or fragment; non-ASCII labels in their IDNA
  // ASCII form. Absent when the text names no usable host. Total: never throws.
  static std::optional<std::string> normalize(std::string_view text);

  // `host` equals `rule` or ends with "." + `rule`.
  static bool matches(std::string_view host, std::string_view rule);

  // The number of user-perceived characters (grapheme clusters) of `text`.
  static std::size_t characterCount(std::string_view text);
};

}  // namespace palewick
