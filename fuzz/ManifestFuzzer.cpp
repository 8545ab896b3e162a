// Any bytes as a web-app manifest: the start address reader gives a host or nothing, and a host
// it gives is non-empty.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "PalewickCore/WebAppStart.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto host =
      palewick::WebAppStart::host(std::string_view(reinterpret_cast<const char*>(data), size));
  if (host && host->empty()) std::abort();
  return 0;
}
