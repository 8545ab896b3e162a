#include "PalewickApp/LoginItem.h"

#include <string>

#include "Platform/Environment.h"
#include "Platform/Log.h"
#include "Platform/LoginItemService.h"
#include "Platform/MainBundle.h"
#include "Platform/PlatformError.h"
#include "Platform/UserDefaults.h"

namespace palewick {

namespace fs = std::filesystem;

namespace {

// Resolves "." and ".." and drops a trailing separator, without following links.
fs::path standardized(const fs::path& path) {
  fs::path normal = path.lexically_normal();
  if (!normal.has_filename() && normal.has_relative_path()) normal = normal.parent_path();
  return normal;
}

}  // namespace

bool LoginItem::isAvailable(const MainBundle& bundle, const Environment& environment) {
  if (!bundle.bundleIdentifier()) return false;
  const fs::path folder = standardized(standardized(bundle.bundleURL()).parent_path());
  if (folder == fs::path("/Applications")) return true;
  const auto home = environment.homeFolder();
  return home && folder == standardized(*home / "Applications");
}

void LoginItem::registerOnFirstLaunchIfInstalled(const MainBundle& bundle,
                                                 const Environment& environment,
                                                 LoginItemService& service, UserDefaults& defaults,
                                                 Log& log) {
  if (!isAvailable(bundle, environment)) return;
  if (defaults.boolForKey(registeredKey)) return;
  if (service.status() != LoginItemService::Status::enabled) {
    try {
      service.registerApp();
    } catch (const PlatformError& error) {
      log.line(std::string("Palewick could not be added to login items: ") + error.what());
      return;
    }
  }
  defaults.set(registeredKey, {true});
}

void LoginItem::setEnabled(bool on, LoginItemService& service, Log& log) {
  try {
    if (on) {
      service.registerApp();
    } else {
      service.unregisterApp();
    }
  } catch (const PlatformError& error) {
    log.line(std::string("Open at Login could not be changed: ") + error.what());
  }
  if (on != (service.status() == LoginItemService::Status::enabled)) {
    service.openSystemSettingsLoginItems();
  }
}

}  // namespace palewick
