#pragma once

// One client's dynamic loader on the simulated desktop: it opens the private window-server
// framework and the object runtime's library when the desktop has them, finds their functions,
// and counts every opening and lookup. Nothing else opens. Main thread.

#include <cstdint>
#include <map>
#include <string>

#include "Platform/DynamicLoader.h"
#include "Platform/Sim/SimLayerRuntime.h"
#include "Platform/Sim/SimSkyLight.h"

namespace palewick {

class SimDynamicLoader final : public DynamicLoader {
 public:
  // Either may be null: that library is not there.
  SimDynamicLoader(const SimSkyLight* bridge, const SimLayerRuntime* runtime)
      : bridge_(bridge), runtime_(runtime) {}

  void* open(const char* path, int mode) override;
  void* symbol(void* handle, const char* name) override;

  std::uint64_t opens(std::string_view path) const;
  std::uint64_t lookups(std::string_view name) const;

 private:
  const SimSkyLight* bridge_;
  const SimLayerRuntime* runtime_;
  std::map<std::string, std::uint64_t, std::less<>> opens_;
  std::map<std::string, std::uint64_t, std::less<>> lookups_;
  char frameworkHandle_ = 0;
  char libraryHandle_ = 0;
};

}  // namespace palewick
