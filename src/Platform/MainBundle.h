#pragma once

// The application's own bundle as the system describes it: its identifier, where it lies and
// its information dictionary. Fixed for the life of the process; main thread.

#include <filesystem>
#include <optional>
#include <string>

#include "Platform/PropertyList.h"

namespace palewick {

class MainBundle {
 public:
  virtual ~MainBundle() = default;

  // Absent for a bare executable or a bundle whose information dictionary names none.
  virtual std::optional<std::string> bundleIdentifier() const = 0;

  // The bundle folder itself, e.g. "/Applications/Palewick.app", as the system found it (not
  // standardized).
  virtual std::filesystem::path bundleURL() const = 0;

  // The bundle's information dictionary, with "CFBundleShortVersionString" and
  // "CFBundleVersion" where the bundle states them; absent when it has none.
  virtual std::optional<plist::Dictionary> infoDictionary() const = 0;
};

}  // namespace palewick
