#pragma once

// The desktop's running applications, the frontmost one, where an application is installed,
// the icons the system shows for files, and opening an address. Main thread.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Date.h"

namespace palewick {

enum class ActivationPolicy { regular, accessory, prohibited };

// One process as the workspace lists it. Live: its answers change as the process changes, and
// `isTerminated()` may already be true while it is still listed.
class RunningApplication {
 public:
  virtual ~RunningApplication() = default;
  virtual std::optional<std::string> bundleIdentifier() const = 0;
  virtual std::optional<std::string> localizedName() const = 0;
  virtual std::optional<std::filesystem::path> bundleURL() const = 0;
  virtual std::int32_t processIdentifier() const = 0;
  virtual std::optional<Date> launchDate() const = 0;
  virtual ActivationPolicy activationPolicy() const = 0;
  virtual bool isTerminated() const = 0;
};

// The picture the system shows for a file (an application bundle's own icon, a folder's, a
// document's). A value naming the picture, so that a view can carry it
// (`ui::Image::appIcon(icon.name)`).
struct FileIcon {
  std::string name;
  bool operator==(const FileIcon&) const = default;
};

// Identity is the object: two handles name the same process when they hold the same object.
using RunningApp = std::shared_ptr<const RunningApplication>;

class Workspace {
 public:
  virtual ~Workspace() = default;

  // In the order the system lists them.
  virtual std::vector<RunningApp> runningApplications() const = 0;
  virtual std::vector<RunningApp> runningApplications(
      std::string_view withBundleIdentifier) const = 0;

  // Null when no application is frontmost.
  virtual RunningApp frontmostApplication() const = 0;

  // Where the application with this bundle identifier is installed; absent when nowhere.
  virtual std::optional<std::filesystem::path> urlForApplication(
      std::string_view withBundleIdentifier) const = 0;

  // The icon the system shows for the file at `path`: an application bundle gives its own; a
  // path with no icon of its own (nothing there, too) gives a generic one, never none.
  virtual FileIcon icon(const std::filesystem::path& forFileAt) const = 0;

  // Opens a web address or a settings pane; false when the system refuses it.
  virtual bool open(std::string_view address) = 0;
};

}  // namespace palewick
