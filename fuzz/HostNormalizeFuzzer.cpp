// Any text to the host normalizer: it gives a non-empty host or nothing. A host it gives from a
// longer address may keep a full stop the parser left at its end, which a second pass removes;
// from then on the host normalizes to itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "PalewickCore/Host.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto host = palewick::Host::normalize(text);
  if (!host) return 0;
  if (host->empty()) std::abort();
  const auto again = palewick::Host::normalize(*host);
  if (again && palewick::Host::normalize(*again) != again) std::abort();
  return 0;
}
