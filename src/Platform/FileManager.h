#pragma once

// What the file manager tells of a path without opening it. Pure over the file system; main
// thread.

#include <filesystem>
#include <string>

#include "Platform/FileSystem.h"

namespace palewick {

class FileManager {
 public:
  FileManager() = delete;

  // The name the file manager shows for the item at `atPath`: its last component, without the
  // ".app" of an application bundle (a folder so named), whose extension is hidden. A path
  // with nothing there gives its last component.
  static std::string displayName(const std::filesystem::path& atPath, const FileSystem& files);
};

}  // namespace palewick
