// Any bytes as "running.json": decoding gives nothing or a snapshot whose written form reads
// back as the same snapshot.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "PalewickCore/TrackerSnapshotStore.h"
#include "Platform/Json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto snapshot = palewick::TrackerSnapshotStore::decode(
      std::string_view(reinterpret_cast<const char*>(data), size));
  if (!snapshot) return 0;
  std::string written;
  try {
    written = palewick::TrackerSnapshotStore::encode(*snapshot);
  } catch (const palewick::json::JsonError&) {
    std::abort();  // a snapshot that loads must save again
  }
  if (palewick::TrackerSnapshotStore::decode(written) != snapshot) std::abort();
  return 0;
}
