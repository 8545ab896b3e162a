#include "Platform/Bundle.h"

#include <exception>
#include <utility>

namespace palewick {

std::optional<Bundle> Bundle::make(const FileSystem& files, const std::filesystem::path& url) {
  if (!files.isFolder(url)) return std::nullopt;
  std::optional<plist::Dictionary> info;
  try {
    info = plist::parseDictionary(files.readFile(url / "Contents" / "Info.plist"));
  } catch (const std::exception&) {
    // Missing, unreadable or no property list: a bundle that says nothing of itself.
  }
  return Bundle(url, std::move(info));
}

std::optional<std::string> Bundle::bundleIdentifier() const {
  if (!info_) return std::nullopt;
  const auto it = info_->find("CFBundleIdentifier");
  if (it == info_->end() || !it->second.string()) return std::nullopt;
  return *it->second.string();
}

}  // namespace palewick
