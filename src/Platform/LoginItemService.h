#pragma once

// The system's login-item service for the main application: whether the application opens at
// login, registering and unregistering it, and the settings pane where the user approves or
// removes login items. Every call is synchronous; main thread.

namespace palewick {

class LoginItemService {
 public:
  enum class Status { notRegistered, enabled, requiresApproval, notFound };

  virtual ~LoginItemService() = default;

  virtual Status status() const = 0;

  // Both throw PlatformError (Platform/PlatformError.h) with the localized description when the
  // system refuses. A registration the user still has to approve does not throw: the status
  // afterwards is requiresApproval.
  virtual void registerApp() = 0;
  virtual void unregisterApp() = 0;

  // Opens the Login Items pane of the system settings; never fails.
  virtual void openSystemSettingsLoginItems() = 0;
};

}  // namespace palewick
