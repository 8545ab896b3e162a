#pragma once

// The accessibility service: whether this program is trusted to use it, the application element
// of another process, an element's attributes, and observers of a process's accessibility
// notifications. An observer calls its callback on the main thread, and only while its run-loop
// source is in the main run loop. Elements, observers and sources are reference-counted
// platform objects: the last release frees them. Main thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "Platform/PropertyList.h"
#include "Platform/RunLoop.h"

namespace palewick {

using AXError = std::int32_t;

// The service's status numbers, exactly.
struct AXErrorCode {
  static constexpr AXError success = 0;
  static constexpr AXError failure = -25200;
  static constexpr AXError illegalArgument = -25201;
  static constexpr AXError invalidUIElement = -25202;
  static constexpr AXError cannotComplete = -25204;
  static constexpr AXError attributeUnsupported = -25205;
  static constexpr AXError notificationUnsupported = -25207;
  static constexpr AXError notificationAlreadyRegistered = -25209;
  static constexpr AXError apiDisabled = -25211;
  static constexpr AXError noValue = -25212;
};

// Names of notifications, attributes and roles, exactly as the service spells them.
struct AXName {
  static constexpr std::string_view focusedWindowChanged = "AXFocusedWindowChanged";
  static constexpr std::string_view mainWindowChanged = "AXMainWindowChanged";
  static constexpr std::string_view windowCreated = "AXWindowCreated";
  static constexpr std::string_view titleChanged = "AXTitleChanged";
  static constexpr std::string_view roleAttribute = "AXRole";
  static constexpr std::string_view applicationRole = "AXApplication";
  static constexpr std::string_view windowRole = "AXWindow";
  static constexpr std::string_view webAreaRole = "AXWebArea";
};

// An element of another process's user interface: its application, a window, a text.
class AXUIElement {
 public:
  virtual ~AXUIElement() = default;
};
using AXUIElementRef = std::shared_ptr<const AXUIElement>;

class AXObserver {
 public:
  virtual ~AXObserver() = default;
};
using AXObserverRef = std::shared_ptr<AXObserver>;

// Called on the main thread with the element the notification concerns (a window, or an element
// within one) and the reference given when the notification was registered.
using AXObserverCallback = void (*)(const AXObserverRef& observer, const AXUIElementRef& element,
                                    std::string_view notification, void* refcon);

class Accessibility {
 public:
  virtual ~Accessibility() = default;

  virtual bool isProcessTrusted() const = 0;
  // With `prompt`, an untrusted program also has the system ask the user, without waiting for
  // the answer; the result is the trust at the time of the call.
  virtual bool isProcessTrustedWithOptions(bool prompt) = 0;

  // Makes an observer of the process; `observer` is set only on success.
  virtual AXError observerCreate(std::int32_t pid, AXObserverCallback callback,
                                 AXObserverRef& observer) = 0;
  virtual AXUIElementRef createApplication(std::int32_t pid) = 0;
  // Registers `notification` for `element` and the elements within it. `refcon` is handed back
  // to the callback as it is, unretained: the caller keeps what it points to alive until the
  // observer's source has left the main run loop.
  virtual AXError observerAddNotification(const AXObserverRef& observer,
                                          const AXUIElementRef& element,
                                          std::string_view notification, void* refcon) = 0;
  // The observer's one source; the same object at every call.
  virtual RunLoopSourceRef observerGetRunLoopSource(const AXObserverRef& observer) = 0;
  // Into and out of the main run loop, default mode.
  virtual void addSourceToMainRunLoop(const RunLoopSourceRef& source) = 0;
  virtual void removeSourceFromMainRunLoop(const RunLoopSourceRef& source) = 0;

  // `value` is set only on success.
  virtual AXError copyAttributeValue(const AXUIElementRef& element, std::string_view attribute,
                                     std::optional<plist::Value>& value) = 0;
};

}  // namespace palewick
