#pragma once

// The simulated application bundle of one client: an identifier or none, the folder it was
// started from, and its information dictionary. The setters move it between the places a
// copy can run from (an Applications folder, another volume, a build folder). Single thread.

#include "Platform/MainBundle.h"

namespace palewick {

class SimMainBundle final : public MainBundle {
 public:
  static constexpr const char* defaultIdentifier = "com.palewick.Palewick";

  // "com.palewick.Palewick" in "/Applications/Palewick.app", version "1.0" (1).
  SimMainBundle();

  // `folder` / "Palewick.app": where a copy lies when it was put in `folder`.
  static std::filesystem::path appIn(const std::filesystem::path& folder);

  std::optional<std::string> bundleIdentifier() const override { return identifier_; }
  std::filesystem::path bundleURL() const override { return location_; }
  std::optional<plist::Dictionary> infoDictionary() const override { return info_; }

  void setBundleIdentifier(std::optional<std::string> identifier) {
    identifier_ = std::move(identifier);
  }
  void setBundleURL(std::filesystem::path location) { location_ = std::move(location); }
  void setInfoDictionary(std::optional<plist::Dictionary> info) { info_ = std::move(info); }

 private:
  std::optional<std::string> identifier_;
  std::filesystem::path location_;
  std::optional<plist::Dictionary> info_;
};

}  // namespace palewick
