#pragma once

// Preparing typed and probed addresses for uriparser, which reads strict RFC 3986 ASCII only,
// the way the system's address parser prepares them for itself: every byte of a non-ASCII
// character becomes a percent escape (which the host normalizer decodes again from the host
// part), and characters an address may not hold raw past its host are escaped there. Pure; any
// thread.

#include <string>
#include <string_view>

namespace palewick {

class AddressText {
 public:
  AddressText() = delete;

  // Every byte of a non-ASCII character escaped, and in an address of the form scheme "://"
  // authority, every character after the authority that a path, query or fragment may not hold
  // raw ("[", "|", "{", a second "#", a "%" that starts no escape, ...) escaped as well. Browsers
  // report such addresses unescaped; the authority itself is left for the parser to judge.
  static std::string percentEncodingInvalid(std::string_view text);

 private:
  static std::string percentEncodingNonAscii(std::string_view text);
};

}  // namespace palewick
