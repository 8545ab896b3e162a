#pragma once

// The simulated software-update controller. It never goes online: a check the user asks for is
// recorded and handed to whoever shows the framework's answer (the copy's application shows its
// alert), and nothing is written anywhere. It can be made to refuse to start with a message, as
// an updater without its settings does. Single thread.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Updater.h"

namespace palewick {

class SimUpdater final : public Updater {
 public:
  // Throws PlatformError with the refusal's message when one is set; else the updater runs.
  void startUpdater() override;
  void checkForUpdates(const void* sender) override;
  // Runs at every check the user asks for, after it is recorded; empty: nothing shows.
  void setOnCheck(std::function<void(const void* sender)> onCheck) {
    onCheck_ = std::move(onCheck);
  }

  // Absent: starting succeeds again.
  void refuseToStart(std::optional<std::string> message) { refusal_ = std::move(message); }

  bool started() const { return started_; }
  int startAttempts() const { return startAttempts_; }
  // The sender of each check, in order (null for a check without one).
  const std::vector<const void*>& checks() const { return checks_; }

 private:
  std::optional<std::string> refusal_;
  bool started_ = false;
  int startAttempts_ = 0;
  std::vector<const void*> checks_;
  std::function<void(const void*)> onCheck_;
};

}  // namespace palewick
