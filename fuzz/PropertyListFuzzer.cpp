// Any bytes as an application's Info.plist, XML or binary: the reader refuses them with its own
// error or gives a dictionary, and the start address reader then gives a host or nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "PalewickCore/WebAppStart.h"
#include "Platform/PropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  palewick::plist::Dictionary infoPlist;
  try {
    infoPlist = palewick::plist::parseDictionary(
        std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const palewick::plist::PropertyListError&) {
    return 0;
  }
  const auto host = palewick::WebAppStart::host(infoPlist);
  if (host && host->empty()) std::abort();
  return 0;
}
