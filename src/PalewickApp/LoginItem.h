#pragma once

// Opening the application at login: registered once, without asking, on the first launch of a
// copy installed in an Applications folder; switched on and off by the user afterwards. The
// state itself lives with the system's login-item service; the user defaults only remember
// that the first-launch registration was done. Failures are written to the log and never
// shown. Main thread.

#include <string_view>

namespace palewick {

class Environment;
class LoginItemService;
class Log;
class MainBundle;
class UserDefaults;

class LoginItem {
 public:
  // True once the first-launch registration succeeded or found the item already enabled;
  // never reset.
  static constexpr std::string_view registeredKey = "RegisteredAsLoginItem";

  // Whether this copy may be a login item: it has a bundle identifier and lies directly in
  // "/Applications" or in the user's own Applications folder (paths compared standardized).
  static bool isAvailable(const MainBundle& bundle, const Environment& environment);

  // Once at start-up: registers an available copy unless the defaults say it was done before,
  // also when the user has removed the item since. A failed registration is logged and tried
  // again at the next launch.
  static void registerOnFirstLaunchIfInstalled(const MainBundle& bundle,
                                               const Environment& environment,
                                               LoginItemService& service, UserDefaults& defaults,
                                               Log& log);

  // The user's "Open at Login" choice. Opens the Login Items settings when the status
  // afterwards is not what was asked for (approval needed, or a failure). Never touches the
  // defaults.
  static void setEnabled(bool on, LoginItemService& service, Log& log);
};

}  // namespace palewick
