#include "Platform/Sim/SimShellServices.h"

namespace palewick {

namespace {

using Status = LoginItemService::Status;

// How a status is written in the file of login items; not registered is no entry.
constexpr std::pair<Status, std::string_view> statusNames[] = {
    {Status::enabled, "enabled"},
    {Status::requiresApproval, "requiresApproval"},
    {Status::notFound, "notFound"},
};

}  // namespace

SimLoginItemService& SimShellServices::loginItem(std::string_view app) {
  auto found = loginItems_.find(app);
  if (found == loginItems_.end()) {
    found = loginItems_.emplace(std::string(app), std::make_unique<SimLoginItemService>()).first;
    if (loginItemsFile_) keepInFile(found->first, *found->second);
  }
  return *found->second;
}

void SimShellServices::keepLoginItemsInFile(FileUserDefaults* file) {
  loginItemsFile_ = file;
  for (auto& [app, item] : loginItems_) {
    if (file) {
      keepInFile(app, *item);
    } else {
      item->setOnStatusChange(nullptr);
    }
  }
}

void SimShellServices::keepInFile(const std::string& app, SimLoginItemService& item) {
  item.setOnStatusChange(nullptr);
  Status recorded = Status::notRegistered;
  if (const auto text = loginItemsFile_->stringForKey(app)) {
    for (const auto& [status, name] : statusNames) {
      if (*text == name) recorded = status;
    }
  }
  item.setStatus(recorded);
  item.setOnStatusChange([file = loginItemsFile_, app](Status status) {
    for (const auto& [known, name] : statusNames) {
      if (known == status) {
        file->set(app, plist::Value{std::string(name)});
        return;
      }
    }
    file->remove(app);
  });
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
