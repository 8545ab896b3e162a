#pragma once

// The software-update controller: created without starting, started once at launch, and asked
// for a check when the user chooses "Check for Updates…". Main thread.

namespace palewick {

class Updater {
 public:
  virtual ~Updater() = default;

  // Starts the scheduled checks. Throws PlatformError (Platform/PlatformError.h) with the
  // localized description when the updater cannot run, for instance when the bundle's settings
  // for it are missing; the application carries on without it.
  virtual void startUpdater() = 0;

  // A check the user asked for; `sender` is the menu item that asked, or null. It reports its
  // outcome through the updater's own user interface, never to the caller.
  virtual void checkForUpdates(const void* sender) = 0;
};

}  // namespace palewick
