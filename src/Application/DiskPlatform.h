#pragma once

// What a copy of the application run by the application program uses of this machine: its data
// folder on disk (the folder of PALEWICK_DATA_DIR, or "Palewick" and the folder of earlier
// versions in the user's application data folder), this machine's file locks, so that two
// programs over one data folder exclude each other, and this process's environment variables
// and home folder (a home folder that does not exist counts as none, so no data folder is made
// there). Everything else stays on the simulated desktop: the other files, the clocks
// (boot time and uptime included), the process id, defaults, login item and updater. The locks
// the copy took end when it ends, as they end with a process. Main thread.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Application/SplitFileSystem.h"
#include "Platform/Environment.h"
#include "Platform/FileLocks.h"
#include "Platform/FileSystem.h"
#include "Simulator/PalewickCopies.h"

namespace palewick {

class DiskPlatform final : public CopyPlatform {
 public:
  // `host` is this process's environment; `variables` the copy's own, which come first.
  DiskPlatform(const Environment& host, std::map<std::string, std::string, std::less<>> variables,
               FileSystem& simulatedFiles);
  ~DiskPlatform() override;

  // Points the client's options at this machine's facilities.
  void fill(SimClient::Options& options);
  void attach(SimClient& client) override;

  // The folders kept on disk; empty when there is no data folder at all.
  const std::vector<std::filesystem::path>& folders() const { return folders_; }

 private:
  class Environment;
  class Locks;

  std::unique_ptr<Environment> environment_;
  std::unique_ptr<Locks> locks_;
  LocalFileSystem disk_;
  std::vector<std::filesystem::path> folders_;
  // The home folder of the process when the data folder would lie in it but it does not exist.
  std::optional<std::filesystem::path> missingHome_;
  std::unique_ptr<SplitFileSystem> files_;
};

}  // namespace palewick
