#include "PalewickApp/AppDelegate.h"

#include <string>
#include <utility>
#include <vector>

#include "PalewickApp/BrowserCatalog.h"
#include "PalewickApp/GrayController.h"
#include "PalewickApp/InstanceLock.h"
#include "PalewickApp/LoginItem.h"
#include "PalewickApp/MainMenu.h"
#include "PalewickApp/SettingsWindow.h"
#include "PalewickApp/StatusMenu.h"
#include "PalewickCore/RuleStore.h"
#include "PalewickCore/RuleStoreError.h"
#include "Platform/PlatformError.h"

namespace palewick {

namespace {

// The supported browsers installed on this machine, in catalog order.
std::vector<SetupModel::CatalogEntry> installedBrowsers(const Workspace& workspace) {
  std::vector<SetupModel::CatalogEntry> installed;
  for (const Browser& browser : BrowserCatalog::browsers()) {
    if (workspace.urlForApplication(browser.bundleID)) {
      installed.emplace_back(browser.bundleID, browser.name);
    }
  }
  return installed;
}

}  // namespace

AppDelegate::AppDelegate(PlatformServices& services, ui::Application& application)
    : services_(services),
      application_(application),
      setupWindow_(std::make_shared<SetupWindow>(services, application,
                                                 installedBrowsers(services.workspace))),
      aboutWindow_(std::make_shared<AboutWindow>(application, services.mainBundle)),
      updaterController_(services.updater) {}

AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationDidFinishLaunching() {
  if (!launch_) launch_ = startUp();
}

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
    // Tells the host how start-up ended before the application terminates.
    launch_ = Launch::anotherCopyIsRunning;
    quitBecauseAnotherCopyIsRunning();
    return Launch::anotherCopyIsRunning;
  }

  startUpdater();
  controller_ = std::make_unique<GrayController>(services_, std::move(*store));
  settingsWindow_ = std::make_unique<SettingsWindow>(*controller_, services_, application_);
  installStatusItem();
  installMainMenu();
  controller_->start();
  LoginItem::registerOnFirstLaunchIfInstalled(services_.mainBundle, services_.environment,
                                              services_.loginItems, services_.defaults,
                                              services_.log);
  setupWindow_->model().refresh();
  if (!services_.defaults.boolForKey(SetupWindow::seenKey) ||
      setupWindow_->model().lacksBrowserAccess()) {
    setupWindow_->show();
  }
  return Launch::running;
}

void AppDelegate::applicationWillTerminate() {
  if (controller_) controller_->stop();
}

void AppDelegate::installStatusItem() {
  const std::weak_ptr<AppDelegate> weak = weak_from_this();
  statusMenu_ = StatusMenu::make(
      *controller_, services_, [setup = setupWindow_] { setup->show(); },
      [weak] {
        if (const auto self = weak.lock()) self->settingsWindow_->showStats();
      },
      [about = aboutWindow_] { about->show(); },
      [weak](const std::optional<SiteRule>& site) {
        if (const auto self = weak.lock()) self->settingsWindow_->show(site);
      });
  statusItem_ = application_.statusBar().statusItem(ui::StatusItem::variableLength);
  auto image = application_.systemSymbol("pause.circle", "Palewick");
  if (image) image->isTemplate = true;
  statusItem_->button().image = image;
  statusItem_->button().toolTip = "Palewick";
  auto menu = std::make_shared<ui::Menu>();
  menu->setDelegate(statusMenu_);
  statusItem_->setMenu(std::move(menu));
}

void AppDelegate::installMainMenu() { application_.setMainMenu(MainMenu::make(*this)); }

void AppDelegate::showSettings() {
  // The main menu that leads here is installed after the settings window's owner.
  if (settingsWindow_) settingsWindow_->show(std::nullopt);
}

void AppDelegate::showAbout() { aboutWindow_->show(); }

bool AppDelegate::respondsTo(std::string_view action) const {
  return action == "showSettings" || action == "showAbout" || action == "checkForUpdates:";
}

void AppDelegate::perform(std::string_view action, ui::MenuItem* sender) {
  if (action == "showSettings") showSettings();
  if (action == "showAbout") showAbout();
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
  // No button added: the alert shows its one default button.
  ui::Alert alert;
  alert.messageText = alreadyRunningMessage;
  alert.informativeText = alreadyRunningInformation;
  application_.activate();
  application_.runModal(alert);
  application_.terminate();
}

}  // namespace palewick
