#pragma once

// The simulated login-item service for one application, kept by the world so that it outlives
// each running copy. Registering enables the item, or leaves it waiting for the user's approval
// when the system asks for that; either call can be made to fail with a message. The user's
// side (approving or removing the item in the settings pane) is driven by tests and
// scenarios, which also read how often the pane was opened. Single thread.

#include <functional>
#include <optional>
#include <string>

#include "Platform/LoginItemService.h"

namespace palewick {

class SimLoginItemService final : public LoginItemService {
 public:
  Status status() const override { return status_; }
  // Throws PlatformError with the message set by failRegistering, changing nothing; else the
  // status becomes enabled, or requiresApproval while approval is required.
  void registerApp() override;
  // Throws PlatformError with the message set by failUnregistering, changing nothing; else the
  // status becomes notRegistered.
  void unregisterApp() override;
  void openSystemSettingsLoginItems() override { ++paneOpenings_; }

  void setRequiresApproval(bool required) { requiresApproval_ = required; }
  // Absent: the call succeeds again.
  void failRegistering(std::optional<std::string> message) {
    registerFailure_ = std::move(message);
  }
  void failUnregistering(std::optional<std::string> message) {
    unregisterFailure_ = std::move(message);
  }

  // The user in the Login Items pane: approving enables a waiting item; removing ends any.
  void userApproves();
  void userRemoves() { setStatus(Status::notRegistered); }
  void setStatus(Status status);

  // Told every new status, whatever changed it (the world keeping it on disk).
  void setOnStatusChange(std::function<void(Status)> changed) { changed_ = std::move(changed); }

  int paneOpenings() const { return paneOpenings_; }
  int registerCalls() const { return registerCalls_; }
  int unregisterCalls() const { return unregisterCalls_; }

 private:
  Status status_ = Status::notRegistered;
  bool requiresApproval_ = false;
  std::optional<std::string> registerFailure_;
  std::optional<std::string> unregisterFailure_;
  int paneOpenings_ = 0;
  int registerCalls_ = 0;
  int unregisterCalls_ = 0;
  std::function<void(Status)> changed_;
};

}  // namespace palewick
