#include "Platform/Sim/SimShellServices.h"

namespace palewick {

SimLoginItemService& SimShellServices::loginItem(std::string_view app) {
  auto found = loginItems_.find(app);
  if (found == loginItems_.end()) {
    found = loginItems_.emplace(std::string(app), std::make_unique<SimLoginItemService>()).first;
  }
  return *found->second;
}

std::string SimShellServices::domain(const std::optional<std::string>& bundleIdentifier,
                                     std::string_view name) {
  return bundleIdentifier ? *bundleIdentifier : std::string(name);
}

std::string SimShellServices::appKey(const std::optional<std::string>& bundleIdentifier,
                                     const std::filesystem::path& bundleURL) {
  return bundleIdentifier ? *bundleIdentifier : bundleURL.string();
}

SimClientShell::SimClientShell(SimShellServices& world, const Bundle& bundle, std::int32_t pid)
    : defaults_(world.defaults(), SimShellServices::domain(bundle.bundleIdentifier, bundle.name)),
      loginItems_(
          world.loginItem(SimShellServices::appKey(bundle.bundleIdentifier, bundle.bundleURL))),
      fileLocks_(world.fileLocks(), pid) {
  mainBundle_.setBundleIdentifier(bundle.bundleIdentifier);
  mainBundle_.setBundleURL(bundle.bundleURL);
  if (auto info = mainBundle_.infoDictionary()) {
    if (bundle.bundleIdentifier) {
      info->insert_or_assign("CFBundleIdentifier", plist::Value{*bundle.bundleIdentifier});
    } else {
      info->erase("CFBundleIdentifier");
    }
    mainBundle_.setInfoDictionary(std::move(info));
  }
  const auto& refusal = bundle.updaterRefusal ? bundle.updaterRefusal : world.updaterRefusal();
  updater_.refuseToStart(refusal);
}

}  // namespace palewick
