#pragma once

// Notification centers of the desktop (the workspace's and the distributed one). Observers run
// on the main queue: every delivery is its own run-loop task, in the order of posting, after the
// change it announces has happened. Main thread.

#include <functional>
#include <string>
#include <string_view>

#include "Platform/Workspace.h"

namespace palewick {

struct Notification {
  std::string name;
  // The user-info entry under "NSWorkspaceApplicationKey"; null when the notification has none.
  RunningApp application;
};

// Keeps an observer registered; destroying or resetting it removes the observer. Move-only.
class ObserverToken {
 public:
  ObserverToken() = default;
  explicit ObserverToken(std::function<void()> remove) : remove_(std::move(remove)) {}
  ObserverToken(ObserverToken&& other) noexcept : remove_(std::move(other.remove_)) {
    other.remove_ = nullptr;
  }
  ObserverToken& operator=(ObserverToken&& other) noexcept {
    if (this != &other) {
      reset();
      remove_ = std::move(other.remove_);
      other.remove_ = nullptr;
    }
    return *this;
  }
  ObserverToken(const ObserverToken&) = delete;
  ObserverToken& operator=(const ObserverToken&) = delete;
  ~ObserverToken() { reset(); }

  void reset() {
    if (remove_) {
      auto remove = std::move(remove_);
      remove_ = nullptr;
      remove();
    }
  }
  bool isActive() const { return static_cast<bool>(remove_); }

 private:
  std::function<void()> remove_;
};

class NotificationCenter {
 public:
  using Handler = std::function<void(const Notification&)>;
  virtual ~NotificationCenter() = default;

  // Observes every notification named `name`, from any sender.
  [[nodiscard]] virtual ObserverToken addObserver(std::string_view name, Handler handler) = 0;
};

// The platform's names, exactly.
struct NotificationName {
  static constexpr std::string_view didLaunchApplication =
      "NSWorkspaceDidLaunchApplicationNotification";
  static constexpr std::string_view didTerminateApplication =
      "NSWorkspaceDidTerminateApplicationNotification";
  static constexpr std::string_view didActivateApplication =
      "NSWorkspaceDidActivateApplicationNotification";
  static constexpr std::string_view didHideApplication =
      "NSWorkspaceDidHideApplicationNotification";
  static constexpr std::string_view didUnhideApplication =
      "NSWorkspaceDidUnhideApplicationNotification";
  static constexpr std::string_view activeSpaceDidChange =
      "NSWorkspaceActiveSpaceDidChangeNotification";
  static constexpr std::string_view screensDidSleep = "NSWorkspaceScreensDidSleepNotification";
  static constexpr std::string_view screensDidWake = "NSWorkspaceScreensDidWakeNotification";
  static constexpr std::string_view sessionDidResignActive =
      "NSWorkspaceSessionDidResignActiveNotification";
  static constexpr std::string_view sessionDidBecomeActive =
      "NSWorkspaceSessionDidBecomeActiveNotification";
  static constexpr std::string_view willPowerOff = "NSWorkspaceWillPowerOffNotification";
  // Distributed.
  static constexpr std::string_view screenIsLocked = "com.apple.screenIsLocked";
  static constexpr std::string_view screenIsUnlocked = "com.apple.screenIsUnlocked";
};

}  // namespace palewick
