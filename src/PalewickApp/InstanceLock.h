#pragma once

// Makes sure only one copy of the application works on one data folder: an advisory,
// exclusive lock on ".palewick.lock" in that folder, taken once at start-up and held by the
// process until it ends, however it ends. The lock file stays empty and is never deleted, so a
// file left behind blocks no later start. Main thread, once per process.

#include <filesystem>
#include <string_view>

namespace palewick {

class FileLocks;
class Log;

class InstanceLock {
 public:
  static constexpr std::string_view fileName = ".palewick.lock";

  // True only when another process holds the lock of `in`. False when this process now holds
  // it (its descriptor stays open for the rest of the process's life) and also when the check
  // cannot be made, so the application runs. Creates the folder, owner-only, when missing.
  static bool anotherCopyIsRunning(const std::filesystem::path& in, FileLocks& locks, Log& log);
};

}  // namespace palewick
