#include "PalewickOverlay/WindowEvents.h"

#include <cstring>

namespace palewick {

std::optional<std::int64_t> WindowEvents::windowNumber(const void* data, std::int64_t length) {
  if (data == nullptr || length < 4) return std::nullopt;
  std::uint32_t number = 0;
  std::memcpy(&number, data, sizeof number);
  return std::int64_t{number};
}

void WindowEvents::callback(std::uint32_t event, void* data, std::int64_t length,
                            void* /*context*/) {
  const auto window = windowNumber(data, length);
  if (!window) return;
  if (const auto target = WindowEventSlot::get()) target->handle(event, *window);
}

void WindowEvents::setHandler(std::weak_ptr<WindowEventHandler> handler) {
  WindowEventSlot::set(std::move(handler));
}

std::shared_ptr<WindowEventHandler> WindowEvents::handler() { return WindowEventSlot::get(); }

}  // namespace palewick
