#include "PalewickOverlay/SkyLight.h"

#include <vector>

#include "Platform/FunctionAddress.h"

namespace palewick {

void* SkyLight::handle() {
  std::call_once(handleOnce_, [this] {
    handle_ = loader_.open(WindowServerBridge::frameworkPath, DynamicLoader::lazyBinding);
  });
  return handle_;
}

void* SkyLight::function(Function& slot, const char* name) {
  std::call_once(slot.once, [&] {
    void* library = handle();
    slot.address = library == nullptr ? nullptr : loader_.symbol(library, name);
  });
  return slot.address;
}

std::optional<std::int32_t> SkyLight::connection() {
  std::call_once(connectionOnce_, [this] {
    void* address = function(mainConnection_, WindowServerBridge::mainConnectionID);
    if (address != nullptr) connection_ = functionAt<SLSMainConnectionIDFunction>(address)();
  });
  return connection_;
}

bool SkyLight::isAvailable() {
  return function(mainConnection_, WindowServerBridge::mainConnectionID) != nullptr &&
         function(getBounds_, WindowServerBridge::getWindowBounds) != nullptr &&
         function(register_, WindowServerBridge::registerNotifyProc) != nullptr &&
         function(request_, WindowServerBridge::requestNotificationsForWindows) != nullptr;
}

std::optional<Rect> SkyLight::bounds(std::int64_t of) {
  void* address = function(getBounds_, WindowServerBridge::getWindowBounds);
  if (address == nullptr) return std::nullopt;
  const auto id = connection();
  if (!id) return std::nullopt;
  SLSRect received{0, 0, 0, 0};
  const std::int32_t result = functionAt<SLSGetWindowBoundsFunction>(address)(
      *id, static_cast<std::uint32_t>(of), &received);
  if (result != WindowServerBridge::success) return std::nullopt;
  return Rect(received.x, received.y, received.width, received.height);
}

std::int32_t SkyLight::onEvent(std::uint32_t event, SLSNotifyProc callback) {
  void* address = function(register_, WindowServerBridge::registerNotifyProc);
  if (address == nullptr) return WindowServerBridge::failure;
  return functionAt<SLSRegisterNotifyProcFunction>(address)(callback, event, nullptr);
}

std::int32_t SkyLight::requestEvents(std::span<const std::int64_t> windows) {
  void* address = function(request_, WindowServerBridge::requestNotificationsForWindows);
  if (address == nullptr) return WindowServerBridge::failure;
  const auto id = connection();
  if (!id) return WindowServerBridge::failure;
  std::vector<std::uint32_t> numbers;
  numbers.reserve(windows.size());
  for (const std::int64_t number : windows) numbers.push_back(static_cast<std::uint32_t>(number));
  return functionAt<SLSRequestNotificationsForWindowsFunction>(address)(
      *id, numbers.data(), static_cast<std::int32_t>(numbers.size()));
}

}  // namespace palewick
