#pragma once

// The web host a running web app opens (a Safari web app or a Chromium-family browser's app
// shim), read from its bundle on disk and cached per bundle identifier until the app quits, a
// miss included. Owned by the app monitor for the life of its process; main thread.

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/FileSystem.h"
#include "Platform/Workspace.h"

namespace palewick {

class WebAppHosts {
 public:
  // Both are borrowed and must outlive the object.
  WebAppHosts(const Workspace& workspace, const FileSystem& files);

  // Absent for an app without a bundle identifier or whose identifier cannot be a web app's
  // (nothing is cached then). Otherwise the cached answer, or the bundle's host, read now and
  // cached, absent included.
  std::optional<std::string> host(const RunningApplication& of);

  // The host of the first bundle that gives one: the running app's own location, then the one
  // the workspace reports for `bundleID` (both asked before either is read).
  std::optional<std::string> read(std::string_view bundleID,
                                  const std::optional<std::filesystem::path>& bundleURL) const;

  // The host in the bundle's Info.plist, else in its manifests ("manifest.json" and
  // "*.webmanifest" in Contents/Resources, in listing order). Unreadable files, folders and
  // documents count as giving no host.
  std::optional<std::string> host(const std::filesystem::path& inBundle) const;

  // The answers so far by bundle identifier; an absent host is a cached miss.
  const std::map<std::string, std::optional<std::string>, std::less<>>& known() const {
    return known_;
  }
  // Drops the identifier's answer, so its bundle is read again on the next question.
  void forget(std::string_view bundleID);

 private:
  // The catalog's Chromium-family browsers, in catalog order; made on first use.
  std::span<const std::string> chromiumBrowsers();

  const Workspace& workspace_;
  const FileSystem& files_;
  std::map<std::string, std::optional<std::string>, std::less<>> known_;
  std::optional<std::vector<std::string>> chromiumBrowsers_;
};

}  // namespace palewick
