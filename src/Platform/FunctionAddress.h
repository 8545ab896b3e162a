#pragma once

// A C function's address as the dynamic loader hands it out (an object pointer), and back.
// The platform's loader does the same; the cast is done by copying the bits.

#include <cstring>

namespace palewick {

template <class Function>
void* functionAddress(Function function) {
  static_assert(sizeof(Function) == sizeof(void*));
  void* address = nullptr;
  std::memcpy(&address, &function, sizeof address);
  return address;
}

template <class Function>
Function functionAt(void* address) {
  static_assert(sizeof(Function) == sizeof(void*));
  Function function = nullptr;
  std::memcpy(&function, &address, sizeof function);
  return function;
}

}  // namespace palewick
