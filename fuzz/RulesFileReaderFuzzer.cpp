// Any bytes as "rules.json", of any version: loading either refuses them with the store's own
// error or gives rules that were written back and load again as the same rules.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "PalewickCore/RuleError.h"
#include "PalewickCore/RuleStore.h"
#include "PalewickCore/RuleStoreError.h"
#include "Platform/Json.h"
#include "Platform/Sim/MemoryFileSystem.h"
#include "Support/RecordingLog.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  palewick::MemoryFileSystem files;
  palewick::RecordingLog log;
  const std::filesystem::path folder = "/data";
  files.createFolder(folder);
  files.writeFileAtomically(folder / "rules.json",
                            std::string_view(reinterpret_cast<const char*>(data), size));
  palewick::RuleStore store(folder, files, log);
  palewick::RuleSet rules;
  try {
    rules = store.load();
  } catch (const palewick::RuleStoreError&) {
    return 0;
  } catch (const palewick::json::JsonError&) {
    return 0;  // a converted file whose names cannot be written as JSON
  }
  // Whatever loads must survive a save and a second load unchanged.
  store.save(rules);
  if (!(store.load() == rules.savingSnapshot())) std::abort();
  return 0;
}
