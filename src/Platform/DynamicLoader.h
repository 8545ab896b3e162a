#pragma once

// Opening a shared library at run time and looking up a symbol in it, for the private platform
// functions the program does not link against. On this machine the real loader is dlopen and
// dlsym; the simulated desktop has its own (Sim/SimDynamicLoader.h). Main thread.

namespace palewick {

class DynamicLoader {
 public:
  // Resolve symbols on first use (the platform's RTLD_LAZY).
  static constexpr int lazyBinding = 1;

  virtual ~DynamicLoader() = default;

  // A handle for the library at `path`, or null when it cannot be opened. Handles are never
  // closed.
  virtual void* open(const char* path, int mode) = 0;
  // The address of `name` in the library of `handle`, or null when it is missing.
  virtual void* symbol(void* handle, const char* name) = 0;
};

// The system's dlopen and dlsym.
class SystemDynamicLoader final : public DynamicLoader {
 public:
  void* open(const char* path, int mode) override;
  void* symbol(void* handle, const char* name) override;
};

}  // namespace palewick
