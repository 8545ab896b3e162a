#pragma once

// The application shell's services on the simulated desktop. The world keeps what outlives a
// running copy: one store of user defaults by domain, one table of file locks, and one
// login-item service per application; each copy (SimClient) gets its own view of them, with a
// main bundle and an updater of its own, through SimClientShell. Main thread.
//
// The world lives in memory, unless the defaults of a domain and the login items are kept in
// files on this machine's disk (SimDefaultsStore::keepInFile, keepLoginItemsInFile): the
// application program's, which outlast the program as the system's outlast a process.
//
// Simulator's choices: a copy's defaults domain is its bundle identifier, or its name when it
// has none; its login item is that of its bundle identifier, or of its bundle location when it
// has none.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/Sim/SimFileLocks.h"
#include "Platform/Sim/SimLoginItemService.h"
#include "Platform/Sim/SimMainBundle.h"
#include "Platform/Sim/SimUpdater.h"
#include "Platform/Sim/SimUserDefaults.h"

namespace palewick {

class FileSystem;

class SimShellServices {
 public:
  explicit SimShellServices(FileSystem& files) : fileLocks_(files) {}
  SimShellServices(const SimShellServices&) = delete;
  SimShellServices& operator=(const SimShellServices&) = delete;

  SimDefaultsStore& defaults() { return defaults_; }
  SimFileLockTable& fileLocks() { return fileLocks_; }

  // The login-item service of the application `app` (see appKey), made on first use.
  SimLoginItemService& loginItem(std::string_view app);

  // From now on each application's login-item status is the one `file` records under the
  // application's key (absent: not registered), and every change is written there. Null: the
  // statuses stay as they are, in memory only. The file must outlive its use here.
  void keepLoginItemsInFile(FileUserDefaults* file);

  // The defaults domain and the login-item key of a copy with this bundle.
  static std::string domain(const std::optional<std::string>& bundleIdentifier,
                            std::string_view name);
  static std::string appKey(const std::optional<std::string>& bundleIdentifier,
                            const std::filesystem::path& bundleURL);

  // Every copy started from now on has an updater that refuses to start with `message`, unless
  // its options give a refusal of their own; absent: their updaters start again.
  void refuseUpdaters(std::optional<std::string> message) { updaterRefusal_ = std::move(message); }
  const std::optional<std::string>& updaterRefusal() const { return updaterRefusal_; }

 private:
  SimDefaultsStore defaults_;
  SimFileLockTable fileLocks_;
  void keepInFile(const std::string& app, SimLoginItemService& item);

  std::map<std::string, std::unique_ptr<SimLoginItemService>, std::less<>> loginItems_;
  FileUserDefaults* loginItemsFile_ = nullptr;
  std::optional<std::string> updaterRefusal_;
};

// One copy's shell services: its defaults domain, bundle, login item, updater and file locks.
class SimClientShell {
 public:
  struct Bundle {
    std::optional<std::string> bundleIdentifier;
    std::string name;
    std::filesystem::path bundleURL;
    std::optional<std::string> updaterRefusal;
  };

  // `pid` tells the copy's locks apart from those of other copies.
  SimClientShell(SimShellServices& world, const Bundle& bundle, std::int32_t pid);

  SimUserDefaults& defaults() { return defaults_; }
  SimMainBundle& mainBundle() { return mainBundle_; }
  SimLoginItemService& loginItems() { return loginItems_; }
  SimUpdater& updater() { return updater_; }
  SimFileLocks& fileLocks() { return fileLocks_; }

 private:
  SimUserDefaults defaults_;
  SimMainBundle mainBundle_;
  SimLoginItemService& loginItems_;
  SimUpdater updater_;
  SimFileLocks fileLocks_;
};

}  // namespace palewick
