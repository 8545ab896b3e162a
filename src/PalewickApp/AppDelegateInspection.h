#pragma once

// What tests reach of the application's delegate beside what the desktop shows: the owners of
// its windows and the controller start-up made. The product never reads them; they live beside
// the delegate so its own interface stays what the application object calls.

#include "PalewickApp/AboutWindow.h"
#include "PalewickApp/AppDelegate.h"
#include "PalewickApp/GrayController.h"
#include "PalewickApp/SettingsWindow.h"
#include "PalewickApp/SetupWindow.h"

namespace palewick {

class AppDelegateInspection {
 public:
  static SetupWindow& setupWindow(AppDelegate& delegate) { return *delegate.setupWindow_; }
  static AboutWindow& aboutWindow(AppDelegate& delegate) { return *delegate.aboutWindow_; }
  // Null until start-up created it, and for good after a refused start-up.
  static GrayController* controller(const AppDelegate& delegate) {
    return delegate.controller_.get();
  }
  // Null until start-up created it.
  static SettingsWindow* settingsWindow(const AppDelegate& delegate) {
    return delegate.settingsWindow_.get();
  }
};

}  // namespace palewick
