#pragma once

// Preparing typed and probed addresses for uriparser, which reads ASCII only: every byte of a
// non-ASCII character becomes a percent escape, which the host normalizer decodes again from
// the host part. Pure; any thread.

#include <string>
#include <string_view>

namespace palewick {

class AddressText {
 public:
  AddressText() = delete;

  static std::string percentEncodingNonAscii(std::string_view text);
};

}  // namespace palewick
