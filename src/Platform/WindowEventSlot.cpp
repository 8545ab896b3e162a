#include "Platform/WindowEventSlot.h"

#include <map>
#include <utility>

namespace palewick {

namespace {

struct Slot {
  std::map<std::int64_t, std::weak_ptr<WindowEventHandler>> handlers;  // by copy
  std::function<std::int64_t()> copySource;
};

Slot& slot() {
  static Slot the;
  return the;
}

}  // namespace

void WindowEventSlot::set(std::weak_ptr<WindowEventHandler> handler) {
  slot().handlers[currentCopy()] = std::move(handler);
}

std::shared_ptr<WindowEventHandler> WindowEventSlot::get() {
  const auto& handlers = slot().handlers;
  const auto found = handlers.find(currentCopy());
  return found == handlers.end() ? nullptr : found->second.lock();
}

std::int64_t WindowEventSlot::currentCopy() {
  const auto& source = slot().copySource;
  return source ? source() : 0;
}

std::function<std::int64_t()> WindowEventSlot::setCopySource(std::function<std::int64_t()> source) {
  return std::exchange(slot().copySource, std::move(source));
}

}  // namespace palewick
