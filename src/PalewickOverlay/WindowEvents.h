#pragma once

// The window-server callback: one C function for every event number, registered with a null
// context, which reads the window number from the event's data and hands both to the handler of
// the running copy of the application, found in the process's one WindowEventSlot (held weakly:
// an event after the handler is gone is ignored). Main thread.

#include <cstdint>
#include <memory>
#include <optional>

#include "Platform/WindowEventSlot.h"

namespace palewick {

class WindowEvents {
 public:
  // The callback handed to `SkyLight::onEvent`: ignores null data, fewer than four bytes and a
  // gone handler.
  static void callback(std::uint32_t event, void* data, std::int64_t length, void* context);
  // The handler of the running copy, in the WindowEventSlot.
  static void setHandler(std::weak_ptr<WindowEventHandler> handler);
  static std::shared_ptr<WindowEventHandler> handler();
  // The unsigned 32-bit number in the first four bytes, in the machine's order; absent for null
  // data or fewer than four bytes.
  static std::optional<std::int64_t> windowNumber(const void* data, std::int64_t length);
};

}  // namespace palewick
