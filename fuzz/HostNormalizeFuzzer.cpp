// Any text to the host normalizer: it gives a non-empty host or nothing. A host it gives from a
// longer address may keep a full stop the parser left at its end, which a second pass removes;
// from then on the host normalizes to itself. A leading blank changes nothing: it only sends
// the text past the quick view, whose answers the full normalization must match.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "PalewickCore/Host.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto host = palewick::Host::normalize(text);
  if (palewick::Host::normalize(" " + std::string(text)) != host) std::abort();
  if (!host) return 0;
  if (host->empty()) std::abort();
  const auto again = palewick::Host::normalize(*host);
  if (again && palewick::Host::normalize(*again) != again) std::abort();
  return 0;
}
