#pragma once

// The bridge to the private window-server framework, opened at run time through the dynamic
// loader: whether it is there, a window's current bounds, registering the event callback and
// asking for the events of chosen windows. Each value (the framework, each function, the main
// connection) is settled on first use and kept for the life of the object; one object per copy
// of the application, owned by the gray controller. Missing pieces are no error: the answers
// say "not there" (absent, or the general failure 1000). Main thread.

#include <cstdint>
#include <mutex>
#include <optional>
#include <span>

#include "Platform/DynamicLoader.h"
#include "Platform/Rect.h"
#include "Platform/WindowServerBridge.h"

namespace palewick {

class SkyLight {
 public:
  static constexpr std::uint32_t windowClosed = 804;
  static constexpr std::uint32_t windowMoved = 806;
  static constexpr std::uint32_t windowResized = 807;
  static constexpr std::uint32_t windowReordered = 808;
  static constexpr std::uint32_t windowHidden = 816;

  // The loader outlives this object.
  explicit SkyLight(DynamicLoader& loader) : loader_(loader) {}
  SkyLight(const SkyLight&) = delete;
  SkyLight& operator=(const SkyLight&) = delete;

  // The four functions were found, looked up in order until the first missing one.
  bool isAvailable();
  // The window's bounds in window-server coordinates; absent on any failure. `of` lies in
  // 0...4294967295.
  std::optional<Rect> bounds(std::int64_t of);
  // Registers `callback` for one event number; 1000 without the function.
  std::int32_t onEvent(std::uint32_t event, SLSNotifyProc callback);
  // Asks for the events of exactly these windows (each in 0...4294967295), in this order; 1000
  // without the function or the connection.
  std::int32_t requestEvents(std::span<const std::int64_t> windows);

 private:
  struct Function {
    std::once_flag once;
    void* address = nullptr;
  };
  void* handle();
  void* function(Function& slot, const char* name);
  std::optional<std::int32_t> connection();

  DynamicLoader& loader_;
  std::once_flag handleOnce_;
  void* handle_ = nullptr;
  Function mainConnection_, getBounds_, register_, request_;
  std::once_flag connectionOnce_;
  std::optional<std::int32_t> connection_;
};

}  // namespace palewick
