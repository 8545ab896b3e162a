#pragma once

// Another application's bundle, opened at its location as the system opens one: the folder
// must exist, and what it says of itself is its "Contents/Info.plist" (XML or binary), read
// once when the bundle is opened. Main thread.

#include <filesystem>
#include <optional>
#include <string>

#include "Platform/FileSystem.h"
#include "Platform/PropertyList.h"

namespace palewick {

class Bundle {
 public:
  // None when nothing, or no folder, is at `url`. A folder without a usable Info.plist opens
  // all the same, with no information dictionary.
  static std::optional<Bundle> make(const FileSystem& files, const std::filesystem::path& url);

  const std::filesystem::path& bundleURL() const { return url_; }
  // "CFBundleIdentifier" when the dictionary holds it as a text.
  std::optional<std::string> bundleIdentifier() const;
  const std::optional<plist::Dictionary>& infoDictionary() const { return info_; }

 private:
  Bundle(std::filesystem::path url, std::optional<plist::Dictionary> info)
      : url_(std::move(url)), info_(std::move(info)) {}

  std::filesystem::path url_;
  std::optional<plist::Dictionary> info_;
};

}  // namespace palewick
