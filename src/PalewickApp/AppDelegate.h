#pragma once

// The application's delegate: it starts one copy of the application over its data folder and
// ends it at quit. Start-up chooses the data folder (PALEWICK_DATA_DIR when set and not empty,
// else "Palewick" in the user's application data folder, into which the folder of earlier
// versions is moved), makes sure no other copy works on that folder, starts the update check,
// creates and starts the gray controller and registers the login item on the first launch of an
// installed copy. Shut-down stops the controller. The delegate owns the controller for the life
// of the process; nothing it creates at start-up is replaced afterwards.
//
// Start-up installs the status item with the status menu; the other steps that need the user
// interface (settings window, main menu, setup window, the alert of a refused copy) are not
// part of it yet, and the status menu's callbacks for those windows do nothing yet: a refused
// copy writes the alert's two texts as diagnostic lines instead. The application object adopts
// the delegate (see applicationMain): it calls applicationDidFinishLaunching() as a task of the
// copy's main thread and applicationWillTerminate() once when it terminates; the host ends the
// process when launch() says the copy must not run. Diagnostic lines go to `services.log`
// without a time prefix. Main thread.

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "Platform/PlatformServices.h"
#include "Platform/UI/Application.h"

namespace palewick {

class GrayController;
class StatusMenu;

class AppDelegate : public ui::ApplicationDelegate {
 public:
  // How start-up ended.
  enum class Launch {
    running,               // the controller runs
    anotherCopyIsRunning,  // refused: the process must end now, having changed nothing
    noDataFolder,          // no folder for the data at all: the process must end now
  };

  static constexpr std::string_view alreadyRunningMessage = "Palewick is already running";
  static constexpr std::string_view alreadyRunningInformation = "Look for it in the menu bar.";

  // Creates nothing yet: no controller, no update check. The services and the application
  // object outlive the delegate.
  AppDelegate(PlatformServices& services, ui::Application& application);
  AppDelegate(const AppDelegate&) = delete;
  AppDelegate& operator=(const AppDelegate&) = delete;
  ~AppDelegate() override;

  // The start-up sequence, once, when the application has launched; how it ended is launch().
  void applicationDidFinishLaunching() override;
  // Absent before start-up.
  const std::optional<Launch>& launch() const { return launch_; }

  // Shut-down, once, when the application quits normally: stops the controller when start-up
  // created one. Nothing else: the lock ends with the process.
  void applicationWillTerminate() override;

  // The user's check for updates ("Check for Updates…"); `sender` may be null.
  void checkForUpdates(const void* sender);
  // The end of the responder chain: "checkForUpdates:" from a menu item without target.
  bool respondsTo(std::string_view action) const override { return action == "checkForUpdates:"; }
  void perform(std::string_view action, ui::MenuItem* sender) override;

  // Set by a start-up that ran.
  const std::shared_ptr<ui::StatusItem>& statusItem() const { return statusItem_; }

  // Set by a start-up that ran; null before, and for good after a refused start-up.
  GrayController* controller() const { return controller_.get(); }
  // The data folder start-up chose; absent before start-up and when there is none.
  const std::optional<std::filesystem::path>& dataFolder() const { return dataFolder_; }

 private:
  Launch startUp();
  void startUpdater();
  void installStatusItem();
  void moveLegacyDataFolder(const std::filesystem::path& to);
  void quitBecauseAnotherCopyIsRunning();

  PlatformServices& services_;
  Updater& updaterController_;
  ui::Application& application_;
  std::unique_ptr<GrayController> controller_;
  std::shared_ptr<StatusMenu> statusMenu_;
  std::shared_ptr<ui::StatusItem> statusItem_;
  std::optional<std::filesystem::path> dataFolder_;
  std::optional<Launch> launch_;
};

}  // namespace palewick
