#include "Platform/Sim/SimDynamicLoader.h"

namespace palewick {

void* SimDynamicLoader::open(const char* path, int /*mode*/) {
  if (path == nullptr) return nullptr;
  const std::string_view name(path);
  ++opens_[std::string(name)];
  if (name == WindowServerBridge::frameworkPath && bridge_ != nullptr &&
      bridge_->isFrameworkPresent()) {
    return &frameworkHandle_;
  }
  if (name == ObjectRuntime::libraryPath && runtime_ != nullptr && runtime_->isLibraryPresent()) {
    return &libraryHandle_;
  }
  return nullptr;
}

void* SimDynamicLoader::symbol(void* handle, const char* name) {
  if (name == nullptr) return nullptr;
  ++lookups_[std::string(name)];
  if (handle == &frameworkHandle_ && bridge_ != nullptr) return bridge_->symbol(name);
  if (handle == &libraryHandle_ && runtime_ != nullptr) return runtime_->symbol(name);
  return nullptr;
}

std::uint64_t SimDynamicLoader::opens(std::string_view path) const {
  const auto found = opens_.find(path);
  return found == opens_.end() ? 0 : found->second;
}

std::uint64_t SimDynamicLoader::lookups(std::string_view name) const {
  const auto found = lookups_.find(name);
  return found == lookups_.end() ? 0 : found->second;
}

}  // namespace palewick
