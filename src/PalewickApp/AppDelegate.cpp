#include "PalewickApp/AppDelegate.h"

#include <string>
#include <utility>

#include "PalewickApp/GrayController.h"
#include "PalewickApp/InstanceLock.h"
#include "PalewickApp/LoginItem.h"
#include "PalewickApp/StatusMenu.h"
#include "PalewickCore/RuleStore.h"
#include "PalewickCore/RuleStoreError.h"
#include "Platform/PlatformError.h"

namespace palewick {

AppDelegate::AppDelegate(PlatformServices& services, ui::Application& application)
    : services_(services), updaterController_(services.updater), application_(application) {}

AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationDidFinishLaunching() { launch_ = startUp(); }

AppDelegate::Launch AppDelegate::startUp() {
  std::optional<RuleStore> store;
  try {
    store.emplace(
        RuleStore::applicationSupport(services_.environment, services_.files, services_.log));
  } catch (const RuleStoreError&) {
    // Only a machine without a home folder gets here; nothing has been created or written.
    services_.log.line(std::string("no folder for the data: ") +
                       std::string(RuleStore::dataFolderVariable) +
                       " is not set and there is no home folder");
    return Launch::noDataFolder;
  }
  dataFolder_ = store->directory();

  if (!RuleStore::customDirectory(services_.environment)) moveLegacyDataFolder(*dataFolder_);

  if (InstanceLock::anotherCopyIsRunning(*dataFolder_, services_.fileLocks, services_.log)) {
    quitBecauseAnotherCopyIsRunning();
    return Launch::anotherCopyIsRunning;
  }

  startUpdater();
  controller_ = std::make_unique<GrayController>(services_, std::move(*store));
  installStatusItem();
  controller_->start();
  LoginItem::registerOnFirstLaunchIfInstalled(services_.mainBundle, services_.environment,
                                              services_.loginItems, services_.defaults,
                                              services_.log);
  return Launch::running;
}

void AppDelegate::applicationWillTerminate() {
  if (controller_) controller_->stop();
}

void AppDelegate::installStatusItem() {
  // The windows the menu leads to come with their own start-up steps.
  statusMenu_ = StatusMenu::make(
      *controller_, services_, [] {}, [] {}, [] {}, [](const std::optional<SiteRule>&) {});
  statusItem_ = application_.statusBar().statusItem(ui::StatusItem::variableLength);
  auto image = application_.systemSymbol("pause.circle", "Palewick");
  if (image) image->isTemplate = true;
  statusItem_->button().image = image;
  statusItem_->button().toolTip = "Palewick";
  auto menu = std::make_shared<ui::Menu>();
  menu->setDelegate(statusMenu_);
  statusItem_->setMenu(std::move(menu));
}

void AppDelegate::perform(std::string_view action, ui::MenuItem* sender) {
  if (action == "checkForUpdates:") checkForUpdates(sender);
}

void AppDelegate::checkForUpdates(const void* sender) {
  updaterController_.checkForUpdates(sender);
}

void AppDelegate::startUpdater() {
  try {
    updaterController_.startUpdater();
  } catch (const PlatformError& error) {
    services_.log.line(std::string("not checking for updates: ") + error.what());
  }
}

void AppDelegate::moveLegacyDataFolder(const std::filesystem::path& to) {
  const auto legacy = RuleStore::legacyDirectory(services_.environment);
  if (!legacy) return;
  switch (RuleStore::moveLegacyFolder(*legacy, to, services_.files)) {
    case RuleStore::FolderMove::moved:
      services_.log.line("moved the data folder from PalewickApp to Palewick");
      break;
    case RuleStore::FolderMove::failed:
      services_.log.line("could not move the PalewickApp data folder; it was left as it is");
      break;
    case RuleStore::FolderMove::newFolderExists:
    case RuleStore::FolderMove::noOldFolder:
      break;
  }
}

void AppDelegate::quitBecauseAnotherCopyIsRunning() {
  // Until the alert exists, its two texts are the diagnostics of the refused copy.
  services_.log.line(alreadyRunningMessage);
  services_.log.line(alreadyRunningInformation);
}

}  // namespace palewick
