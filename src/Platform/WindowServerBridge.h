#pragma once

// The private window-server framework's functions as the program calls them through the
// dynamic loader: their names, the framework's path, their C signatures and the result codes
// the program relies on. Nothing else about them is assumed. Main thread.

#include <cstdint>

namespace palewick {

extern "C" {
struct SLSRect {
  double x, y, width, height;
};
// Called with the event number, the event's data (may be null), its length in bytes and the
// context given at registration.
using SLSNotifyProc = void (*)(std::uint32_t event, void* data, std::int64_t length, void* context);
using SLSMainConnectionIDFunction = std::int32_t (*)();
using SLSGetWindowBoundsFunction = std::int32_t (*)(std::int32_t connection, std::uint32_t window,
                                                    SLSRect* bounds);
using SLSRegisterNotifyProcFunction = std::int32_t (*)(SLSNotifyProc callback, std::uint32_t event,
                                                       void* context);
using SLSRequestNotificationsForWindowsFunction = std::int32_t (*)(std::int32_t connection,
                                                                   const std::uint32_t* windows,
                                                                   std::int32_t count);
}

struct WindowServerBridge {
  static constexpr const char* frameworkPath =
      "/System/Library/PrivateFrameworks/SkyLight.framework/SkyLight";
  static constexpr const char* mainConnectionID = "SLSMainConnectionID";
  static constexpr const char* getWindowBounds = "SLSGetWindowBounds";
  static constexpr const char* registerNotifyProc = "SLSRegisterNotifyProc";
  static constexpr const char* requestNotificationsForWindows = "SLSRequestNotificationsForWindows";

  static constexpr std::int32_t success = 0;
  static constexpr std::int32_t failure = 1000;        // the window server's general failure
  static constexpr std::int32_t invalidWindow = 1001;  // no such window
};

}  // namespace palewick
