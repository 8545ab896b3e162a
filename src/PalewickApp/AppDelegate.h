#pragma once

// The application's delegate: it starts one copy of the application over its data folder and
// ends it at quit, and owns every long-lived part of the user interface for the life of the
// process; nothing it creates is replaced afterwards.
//
// Construction builds the setup window's owner over the installed supported browsers, the About
// window's owner and the update check (not started); no window is made yet. Start-up chooses the
// data folder (PALEWICK_DATA_DIR when set and not empty, else "Palewick" in the user's
// application data folder, into which the folder of earlier versions is moved), makes sure no
// other copy works on that folder (else it shows the "already running" alert and terminates the
// application, having changed nothing), starts the update check, creates the gray controller,
// the settings window's owner, the status menu with its status item and the main menu, starts the
// controller, registers the login item on the first launch of an installed copy and shows the setup
// window when it was never seen or a browser still lacks access. Shut-down stops the controller.
// The delegate also answers the main menu's "showSettings", "showAbout" and "checkForUpdates:" and,
// at the end of the responder chain, the status menu's "checkForUpdates:".
//
// The application object adopts the delegate (see applicationMain): it calls
// applicationDidFinishLaunching() as a task of the copy's main thread and
// applicationWillTerminate() once when it terminates; the host ends the process when launch()
// says the copy must not run. Held by a shared pointer (the status menu's callbacks hold it
// weakly). Diagnostic lines go to `services.log` without a time prefix. Main thread.

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "PalewickApp/AboutWindow.h"
#include "PalewickApp/SetupWindow.h"
#include "PalewickCore/SiteRule.h"
#include "Platform/PlatformServices.h"
#include "Platform/UI/Application.h"

namespace palewick {

class GrayController;
class SettingsWindow;
class StatusMenu;

class AppDelegate final : public ui::ApplicationDelegate,
                          public std::enable_shared_from_this<AppDelegate> {
 public:
  // How start-up ended.
  enum class Launch {
    running,               // the controller runs
    anotherCopyIsRunning,  // refused: the alert was dismissed and the application terminated
    noDataFolder,          // no folder for the data at all: the process must end now
  };

  static constexpr std::string_view alreadyRunningMessage = "Palewick is already running";
  static constexpr std::string_view alreadyRunningInformation = "Look for it in the menu bar.";

  // The setup and About windows' owners and the update check, not started; no window, no
  // controller. The services and the application object outlive the delegate.
  AppDelegate(PlatformServices& services, ui::Application& application);
  AppDelegate(const AppDelegate&) = delete;
  AppDelegate& operator=(const AppDelegate&) = delete;
  ~AppDelegate() override;

  // The start-up sequence, once, when the application has launched; how it ended is launch().
  void applicationDidFinishLaunching() override;
  // Absent before start-up.
  const std::optional<Launch>& launch() const { return launch_; }

  // Shut-down, when the application terminates: stops the controller when start-up created one.
  // Nothing else: the status item, the windows and the lock end with the process.
  void applicationWillTerminate() override;

  // The main menu's actions: the settings window with no site selected, the About window, the
  // user's check for updates ("Check for Updates…"; `sender` may be null).
  void showSettings();
  void showAbout();
  void checkForUpdates(const void* sender);
  // "showSettings", "showAbout", "checkForUpdates:"; every item is enabled.
  bool respondsTo(std::string_view action) const override;
  void perform(std::string_view action, ui::MenuItem* sender) override;

 private:
  // Tests reach the windows' owners and the controller through it.
  friend class AppDelegateInspection;

  Launch startUp();
  void startUpdater();
  void installStatusItem();
  void installMainMenu();
  void moveLegacyDataFolder(const std::filesystem::path& to);
  void quitBecauseAnotherCopyIsRunning();

  PlatformServices& services_;
  ui::Application& application_;
  std::shared_ptr<SetupWindow> setupWindow_;
  std::shared_ptr<AboutWindow> aboutWindow_;
  Updater& updaterController_;
  std::shared_ptr<ui::StatusItem> statusItem_;
  std::unique_ptr<GrayController> controller_;
  std::shared_ptr<StatusMenu> statusMenu_;
  std::unique_ptr<SettingsWindow> settingsWindow_;
  // The data folder start-up chose; absent before start-up and when there is none.
  std::optional<std::filesystem::path> dataFolder_;
  std::optional<Launch> launch_;
};

}  // namespace palewick
