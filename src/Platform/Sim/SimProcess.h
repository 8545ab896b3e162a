#pragma once

// One process of the simulated desktop, as the workspace lists it and hands it out. The
// desktop changes it; everyone else reads it through RunningApplication. Main thread.

#include "Platform/Workspace.h"

namespace palewick {

class SimProcess final : public RunningApplication {
 public:
  struct Description {
    std::optional<std::string> bundleIdentifier;
    std::optional<std::string> localizedName;
    std::optional<std::filesystem::path> bundleURL;
    std::int32_t processIdentifier = 0;
    std::optional<Date> launchDate;
    ActivationPolicy activationPolicy = ActivationPolicy::regular;
  };

  explicit SimProcess(Description description) : description_(std::move(description)) {}

  std::optional<std::string> bundleIdentifier() const override {
    return description_.bundleIdentifier;
  }
  std::optional<std::string> localizedName() const override { return description_.localizedName; }
  std::optional<std::filesystem::path> bundleURL() const override { return description_.bundleURL; }
  std::int32_t processIdentifier() const override { return description_.processIdentifier; }
  std::optional<Date> launchDate() const override { return description_.launchDate; }
  ActivationPolicy activationPolicy() const override { return description_.activationPolicy; }
  bool isTerminated() const override { return terminated_; }

  // Whether its bundle identifier is `identifier`, compared in place.
  bool hasBundleIdentifier(std::string_view identifier) const {
    return description_.bundleIdentifier == identifier;
  }
  bool isHidden() const { return hidden_; }
  bool isListed() const { return listed_; }
  // Its name for the transcript: the name, else the bundle identifier, else the pid.
  std::string label() const;

  void setTerminated() { terminated_ = true; }
  void setHidden(bool hidden) { hidden_ = hidden; }
  void setActivationPolicy(ActivationPolicy policy) { description_.activationPolicy = policy; }
  void setListed(bool listed) { listed_ = listed; }

 private:
  Description description_;
  bool terminated_ = false;
  bool hidden_ = false;
  bool listed_ = true;
};

}  // namespace palewick
