#include "PalewickApp/ApplicationMain.h"

namespace palewick {

std::shared_ptr<AppDelegate> applicationMain(ui::Application& application,
                                             PlatformServices& services) {
  auto delegate = std::make_shared<AppDelegate>(services, application);
  application.setDelegate(delegate);
  application.setActivationPolicy(ActivationPolicy::accessory);
  application.run();
  return delegate;
}

}  // namespace palewick
