#pragma once

// The platform as one copy of the application sees it: one reference per facility, bound to
// that copy (its process id, its run-loop tasks, its observers). Long-lived owners take it in
// their constructors; it is never a global. The referenced objects outlive every holder.

#include "Platform/Accessibility.h"
#include "Platform/AppleEvents.h"
#include "Platform/CalendarSource.h"
#include "Platform/Clock.h"
#include "Platform/DynamicLoader.h"
#include "Platform/Environment.h"
#include "Platform/FileLocks.h"
#include "Platform/FileSystem.h"
#include "Platform/Log.h"
#include "Platform/LoginItemService.h"
#include "Platform/MainBundle.h"
#include "Platform/Notifications.h"
#include "Platform/ObjectRuntime.h"
#include "Platform/OwnWindows.h"
#include "Platform/RunLoop.h"
#include "Platform/Updater.h"
#include "Platform/UserDefaults.h"
#include "Platform/WindowServer.h"
#include "Platform/Workspace.h"

namespace palewick {

struct PlatformServices {
  const Clock& clock;  // wall time
  const Environment& environment;
  FileSystem& files;
  Log& log;  // the diagnostics stream, without a time prefix (see TimestampedLog)
  RunLoop& runLoop;
  const CalendarSource& calendar;
  Workspace& workspace;
  NotificationCenter& workspaceNotifications;
  NotificationCenter& distributedNotifications;
  const WindowServer& windowServer;  // every application's windows and the screens
  // The application shell's services: its own defaults domain, its bundle, its login item, the
  // software-update controller and the locks between copies.
  UserDefaults& defaults;
  const MainBundle& mainBundle;
  LoginItemService& loginItems;
  Updater& updater;
  FileLocks& fileLocks;
  AppleEvents& appleEvents;  // scripts sent to other applications; permission to automate them
  // Private frameworks opened at run time, the object runtime for classes known by name, and
  // this copy's own windows (the gray overlays).
  DynamicLoader& dynamicLoader;
  ObjectRuntime& objectRuntime;
  WindowMaker& windowMaker;
  Accessibility& accessibility;  // trust and observers of other applications' windows
};

}  // namespace palewick
