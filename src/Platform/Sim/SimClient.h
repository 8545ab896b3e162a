#pragma once

// One copy of the application over the simulated world: its own process (listed by the
// workspace, accessory policy), environment, diagnostics, run-loop view and observers, bundled
// as the PlatformServices it is built with. Created and owned by SimDesktop; main thread.

#include <functional>
#include <memory>
#include <string>

#include "Platform/PlatformServices.h"
#include "Platform/Sim/SimDynamicLoader.h"
#include "Platform/Sim/SimEnvironment.h"
#include "Platform/Sim/SimProcess.h"
#include "Platform/Sim/SimShellServices.h"
#include "Platform/Sim/SimTranscript.h"

namespace palewick {

class SimDesktop;

class SimClient {
 public:
  struct Options {
    std::optional<std::int32_t> pid;
    std::string name = "Palewick";
    std::optional<std::string> bundleIdentifier = "com.palewick.Palewick";
    std::map<std::string, std::string, std::less<>> variables;  // beside the world's
    // Where the copy's bundle lies, as its main bundle and its process say.
    std::filesystem::path bundleURL = SimMainBundle::appIn("/Applications");
    // The copy's updater refuses to start with this message (see also
    // SimShellServices::refuseUpdaters).
    std::optional<std::string> updaterRefusal = std::nullopt;
    // Facilities of this machine in place of the world's, for a copy that keeps its data folder
    // on disk (the application program); null: the world's. They must outlive the client.
    FileSystem* files = nullptr;
    FileLocks* fileLocks = nullptr;
    const Environment* environment = nullptr;
  };

  SimClient(SimDesktop& desktop, ClientId id, std::shared_ptr<SimProcess> process,
            std::map<std::string, std::string, std::less<>> variables, const Options& options);
  SimClient(const SimClient&) = delete;
  SimClient& operator=(const SimClient&) = delete;
  ~SimClient();

  ClientId id() const { return id_; }
  std::int32_t pid() const { return process_->processIdentifier(); }
  const std::shared_ptr<SimProcess>& process() const { return process_; }
  PlatformServices& services() { return *services_; }
  SimEnvironment& environment() { return environment_; }
  SimDynamicLoader& dynamicLoader() { return *dynamicLoader_; }
  // Its defaults, main bundle, login item, updater and file locks, for tests to set and read.
  SimClientShell& shell() { return shell_; }

  // Asked to terminate at power-off, before the client ends; the application shell sets it.
  void setTerminationHandler(std::function<void()> handler) { terminate_ = std::move(handler); }
  const std::function<void()>& terminationHandler() const { return terminate_; }

 private:
  class ClientLog;
  ClientId id_;
  std::shared_ptr<SimProcess> process_;
  SimEnvironment environment_;
  SimClientShell shell_;
  std::unique_ptr<Log> log_;
  std::unique_ptr<RunLoop> runLoop_;
  std::unique_ptr<NotificationCenter> workspaceNotifications_;
  std::unique_ptr<NotificationCenter> distributedNotifications_;
  std::unique_ptr<Accessibility> accessibility_;
  std::unique_ptr<AppleEvents> appleEvents_;
  std::unique_ptr<SimDynamicLoader> dynamicLoader_;
  std::unique_ptr<WindowMaker> windowMaker_;
  std::unique_ptr<PlatformServices> services_;
  std::function<void()> terminate_;
};

}  // namespace palewick
