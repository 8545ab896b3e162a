#pragma once

// The application program's user defaults and login items, kept on this machine's disk so that
// they outlast a run of the program as the system's outlast a process: the application's
// defaults domain in "<domain>.plist" and the login items' statuses in "login-items.plist", side
// by side in one folder, so that the login item lasts exactly as long as the defaults that
// record its registration. Everything else the world keeps stays in memory. Made over the
// world's shell services before any copy starts, and gone before they are; main thread.

#include <filesystem>
#include <optional>
#include <string_view>

#include "Platform/Environment.h"
#include "Platform/Sim/SimShellServices.h"
#include "Platform/UserDefaults.h"

namespace palewick {

class DiskDefaults {
 public:
  static constexpr std::string_view folderVariable = "PALEWICK_DEFAULTS_DIR";
  static constexpr std::string_view loginItemsFileName = "login-items.plist";

  // Keeps the application's domain and the login items of `world` in folder(host); leaves them
  // in memory when there is no such folder.
  DiskDefaults(const Environment& host, SimShellServices& world);
  DiskDefaults(const DiskDefaults&) = delete;
  DiskDefaults& operator=(const DiskDefaults&) = delete;
  // The world's defaults domain is in memory again (empty), and so are its login items.
  ~DiskDefaults();

  // PALEWICK_DEFAULTS_DIR when set and not empty (made absolute against the current folder),
  // else the folder FileUserDefaults keeps the user's defaults in. Absent when there is no such
  // folder: no home folder and no configuration folder, or a home folder that does not exist
  // (which is not to be created for them).
  static std::optional<std::filesystem::path> folder(const Environment& host);

  // The folder in use; absent: in memory.
  const std::optional<std::filesystem::path>& folder() const { return folder_; }

 private:
  SimShellServices& world_;
  std::optional<std::filesystem::path> folder_;
  std::optional<FileUserDefaults> defaults_;
  std::optional<FileUserDefaults> loginItems_;
};

}  // namespace palewick
