#pragma once

// Application bundles on the simulated desktop's disk, as an installer or a browser leaves them:
// "Contents/Info.plist" (XML or binary) and the files of "Contents/Resources", written to a
// FileSystem, and installed in the workspace under their bundle identifier. Web apps come in
// the two kinds browsers make: the app shims of the Chromium-family browsers (their identifier
// is the browser's followed by ".app." and a suffix, the start address under
// "CrAppModeShortcutURL") and Safari's web apps (identifier prefix "com.apple.Safari.WebApp.").
// Main thread.
//
// Simulator's choices: a plain bundle's Info.plist holds CFBundleIdentifier and CFBundleName
// only; a web app made "via plist" keeps its address under "StartURL", one made "via manifest"
// in "Contents/Resources/manifest.json" as "start_url".

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "Platform/FileSystem.h"
#include "Platform/PropertyList.h"

namespace palewick {

class SimDesktop;

struct AppBundle {
  enum class InfoFormat { xml, binary, unreadable, none };

  std::filesystem::path location;  // the ".app" folder
  plist::Dictionary info;          // the content of Contents/Info.plist
  InfoFormat format = InfoFormat::xml;
  // Files of Contents/Resources by name, with their bytes.
  std::vector<std::pair<std::string, std::string>> resources;
  // A file stands where Contents/Resources belongs, so listing it fails.
  bool resourcesUnlistable = false;

  // A bundle with CFBundleIdentifier and CFBundleName in its Info.plist.
  static AppBundle plain(const std::string& bundleIdentifier, const std::string& name,
                         std::filesystem::path location);

  enum class Via { plist, manifest, crapp };
  // A web app that opens `start`, which the bundle keeps as `via` says.
  static AppBundle webApp(const std::string& bundleIdentifier, const std::string& name,
                          std::filesystem::path location, const std::string& start, Via via);
};

// XML and binary property-list documents of a dictionary, written by libplist. A Uid becomes
// an integer.
std::string xmlPropertyList(const plist::Dictionary& dictionary);
std::string binaryPropertyList(const plist::Dictionary& dictionary);

// Writes the bundle's files, replacing what is there.
void writeBundle(FileSystem& files, const AppBundle& bundle);

// Writes the bundle onto the desktop's disk and installs it under the identifier and name of
// its Info.plist (installed at `bundle.location`).
void installBundle(SimDesktop& desktop, const AppBundle& bundle);

}  // namespace palewick
