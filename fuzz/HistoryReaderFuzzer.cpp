// Any bytes as "history.json": decoding either refuses them or gives a history whose written
// form reads back and writes again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "PalewickCore/UsageStore.h"
#include "Platform/Json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  palewick::UsageHistory history;
  try {
    history = palewick::UsageStore::decode(bytes);
  } catch (const palewick::json::JsonError&) {
    return 0;
  }
  const std::string written = palewick::UsageStore::encode(history);
  if (palewick::UsageStore::encode(palewick::UsageStore::decode(written)) != written) std::abort();
  return 0;
}
