#pragma once

// The simulated workspace's state: installed applications, listed processes in listing order,
// the frontmost application and the addresses opened. It answers the Workspace interface for
// every client; the desktop's actions (SimDesktop) change it, so it posts nothing itself. Owned
// by SimDesktop; main thread.
//
// Simulator's choices: an application installed in two places is located at the first one;
// an installed application's icon is named by its location (its path as text), and every other
// path gets the icon `SimWorkspace::genericIcon`; when the frontmost application quits or hides,
// the one active most recently before it among the listed, live, shown, regular ones becomes
// frontmost, or none.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Sim/SimProcess.h"
#include "Platform/Workspace.h"

namespace palewick {

class SimWorkspace final : public Workspace {
 public:
  std::vector<RunningApp> runningApplications() const override;
  std::vector<RunningApp> runningApplications(std::string_view withBundleIdentifier) const override;
  RunningApp frontmostApplication() const override { return frontmost_; }
  std::optional<std::filesystem::path> urlForApplication(
      std::string_view withBundleIdentifier) const override;
  FileIcon icon(const std::filesystem::path& forFileAt) const override;
  bool open(std::string_view address) override;

  static constexpr std::string_view genericIcon = "generic";
  // How often clients asked where an application is installed, and for a file's icon.
  std::int64_t applicationLookups() const { return applicationLookups_; }
  std::int64_t iconLookups() const { return iconLookups_; }

  struct Installed {
    std::string bundleIdentifier;
    std::string name;
    std::filesystem::path location;
  };
  void install(Installed application) { installed_.push_back(std::move(application)); }
  const Installed* installed(std::string_view bundleIdentifier) const;

  // Lists the process, last (or first when `listFirst`).
  void list(std::shared_ptr<SimProcess> process, bool listFirst);
  void unlist(const SimProcess& process);
  // A process by pid among the listed ones: the live one, else a terminated one still listed;
  // null when none.
  std::shared_ptr<SimProcess> process(std::int32_t pid) const;
  // A pid never given before that no listed process has, from 501 up: as on the real system, a
  // process started again gets a new pid, so nothing may take it for its predecessor.
  std::int32_t newPid();

  void setFrontmost(std::shared_ptr<SimProcess> process);
  // The application that becomes frontmost when `leaving` stops being so; null when none.
  std::shared_ptr<SimProcess> nextFrontmost(const SimProcess& leaving) const;

  const std::vector<std::string>& opened() const { return opened_; }
  // Told of every address opened, after it is recorded (the desktop's own handlers).
  void setOpenListener(std::function<void(std::string_view)> listener) {
    openListener_ = std::move(listener);
  }

 private:
  std::vector<Installed> installed_;
  std::vector<std::shared_ptr<SimProcess>> listed_;
  std::shared_ptr<SimProcess> frontmost_;
  std::vector<std::weak_ptr<SimProcess>> activations_;  // most recent last
  std::vector<std::string> opened_;
  std::function<void(std::string_view)> openListener_;
  std::int32_t nextPid_ = 501;
  mutable std::int64_t applicationLookups_ = 0;
  mutable std::int64_t iconLookups_ = 0;
};

}  // namespace palewick
