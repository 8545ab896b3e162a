#pragma once

// The entry point of one copy of the application. The shared application object adopts a new
// application delegate, which it holds only weakly: the reference handed back keeps the delegate
// alive for the life of the copy. The application becomes an accessory (no Dock icon) and runs
// its event loop, which launches the delegate (start-up); its termination (a quit, the machine
// powering off) runs the delegate's shut-down once. Main thread.

#include <memory>

#include "PalewickApp/AppDelegate.h"
#include "Platform/PlatformServices.h"
#include "Platform/UI/Application.h"

namespace palewick {

// The services and the application outlive the delegate.
std::shared_ptr<AppDelegate> applicationMain(ui::Application& application,
                                             PlatformServices& services);

}  // namespace palewick
