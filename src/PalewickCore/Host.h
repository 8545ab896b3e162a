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

  // The host of a typed host or address: trimmed, lower-cased, without scheme, user
  // information, port, path, query or fragment; non-ASCII labels in their IDNA ASCII form.
  // Full stops at the very end of the whole text are dropped before parsing, so a typed host
  // loses its trailing ones; a full stop that ends the host of a longer address
  // ("https://a.b./x") stays. Absent when the text names no usable host. Total: never throws.
  static std::optional<std::string> normalize(std::string_view text);

  // What `normalize` gives when that is a part of `text` itself, found without allocating: a
  // host already normalized (trailing full stops aside), or one in an address of a lower-case
  // scheme whose host is plain lower-case ASCII and whose rest is printable ASCII without
  // blanks. Absent when the text needs the full normalization, which may still give a host.
  static std::optional<std::string_view> normalizedView(std::string_view text);

  // `host` equals `rule` or ends with "." + `rule`.
  static bool matches(std::string_view host, std::string_view rule);

  // The number of user-perceived characters (grapheme clusters) of `text`.
  static std::size_t characterCount(std::string_view text);
};

}  // namespace palewick
