#include "PalewickApp/WebAppHosts.h"

#include "PalewickApp/BrowserCatalog.h"
#include "PalewickCore/WebAppStart.h"
#include "Platform/PropertyList.h"

namespace palewick {

namespace fs = std::filesystem;

WebAppHosts::WebAppHosts(const Workspace& workspace, const FileSystem& files)
    : workspace_(workspace), files_(files) {}

std::span<const std::string> WebAppHosts::chromiumBrowsers() {
  if (!chromiumBrowsers_) {
    chromiumBrowsers_.emplace();
    for (const Browser& browser : BrowserCatalog::browsers()) {
      if (browser.dialect == Browser::Dialect::chromium) {
        chromiumBrowsers_->push_back(browser.bundleID);
      }
    }
  }
  return *chromiumBrowsers_;
}

std::optional<std::string> WebAppHosts::host(const RunningApplication& of) {
  const auto bundleID = of.bundleIdentifier();
  if (!bundleID || !WebAppStart::mayBeWebApp(*bundleID, chromiumBrowsers())) return std::nullopt;
  if (const auto found = known_.find(*bundleID); found != known_.end()) return found->second;
  auto result = read(*bundleID, of.bundleURL());
  known_.emplace(*bundleID, result);
  return result;
}

std::optional<std::string> WebAppHosts::read(std::string_view bundleID,
                                             const std::optional<fs::path>& bundleURL) const {
  std::vector<fs::path> candidates;
  if (bundleURL) candidates.push_back(*bundleURL);
  if (auto located = workspace_.urlForApplication(bundleID)) candidates.push_back(*located);
  for (const fs::path& bundle : candidates) {
    if (auto found = host(bundle)) return found;
  }
  return std::nullopt;
}

std::optional<std::string> WebAppHosts::host(const fs::path& inBundle) const {
  const fs::path contents = inBundle / "Contents";
  try {
    if (auto found =
            WebAppStart::host(plist::parseDictionary(files_.readFile(contents / "Info.plist")))) {
      return found;
    }
  } catch (const FileError&) {
    // No usable property list: the manifests may still name the host.
  } catch (const plist::PropertyListError&) {
  }
  std::vector<fs::path> listing;
  try {
    listing = files_.contentsOfFolder(contents / "Resources");
  } catch (const FileError&) {
    return std::nullopt;
  }
  for (const fs::path& file : listing) {
    if (file.filename() != "manifest.json" && file.extension() != ".webmanifest") continue;
    std::string bytes;
    try {
      bytes = files_.readFile(file);
    } catch (const FileError&) {
      continue;
    }
    if (auto found = WebAppStart::host(std::string_view(bytes))) return found;
  }
  return std::nullopt;
}

void WebAppHosts::forget(std::string_view bundleID) {
  if (const auto found = known_.find(bundleID); found != known_.end()) known_.erase(found);
}

}  // namespace palewick
