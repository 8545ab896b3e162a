#include "Platform/DynamicLoader.h"

#include <dlfcn.h>

namespace palewick {

void* SystemDynamicLoader::open(const char* path, int mode) { return ::dlopen(path, mode); }

void* SystemDynamicLoader::symbol(void* handle, const char* name) {
  if (handle == nullptr) return nullptr;
  return ::dlsym(handle, name);
}

}  // namespace palewick
