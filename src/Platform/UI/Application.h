#pragma once

// The application object: one per process, built by the platform and adopted by the entry
// point. It holds its delegate weakly, has an activation policy, becomes active, tracks its key
// window, makes the windows, runs alerts and open panels modally and terminates the process.
// Its default notification center carries "NSApplicationDidBecomeActiveNotification" each time
// the application becomes active, whatever activated it. Main thread only.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Notifications.h"
#include "Platform/UI/Menu.h"
#include "Platform/UI/Pasteboard.h"
#include "Platform/UI/StatusBar.h"
#include "Platform/UI/View.h"
#include "Platform/UI/Window.h"
#include "Platform/Workspace.h"

namespace palewick::ui {

struct ApplicationNotification {
  static constexpr std::string_view didBecomeActive = "NSApplicationDidBecomeActiveNotification";
};

// What a modal session ends with.
using ModalResponse = std::int64_t;
struct ModalResponses {
  static constexpr ModalResponse cancel = 0, ok = 1;
  // An alert's buttons answer from the first, in the order added.
  static constexpr ModalResponse alertFirstButtonReturn = 1000;
};

// A modal alert. Without a button added it shows one, "OK".
struct Alert {
  std::string messageText;
  std::string informativeText;
  std::vector<std::string> buttons;
  void addButton(std::string title) { buttons.push_back(std::move(title)); }
  // The buttons as shown.
  std::vector<std::string> shownButtons() const {
    return buttons.empty() ? std::vector<std::string>{"OK"} : buttons;
  }
};

// The open panel: chooses one item of the file system. `allowsApplicationsOnly`: only
// application bundles (folders named "*.app") can be chosen, and they count as files.
struct OpenPanel {
  std::filesystem::path directoryURL;
  bool canChooseFiles = true;
  bool canChooseDirectories = false;
  bool allowsMultipleSelection = false;
  bool allowsApplicationsOnly = false;
  std::string prompt = "Open";
  std::string message;
  // After the OK response: what was chosen.
  std::optional<std::filesystem::path> url;

  // Whether `item`, which exists and is a folder or not, can be chosen.
  bool canChoose(const std::filesystem::path& item, bool isFolder) const {
    const bool bundle = isFolder && item.extension() == ".app";
    if (allowsApplicationsOnly) return bundle;
    return isFolder && !bundle ? canChooseDirectories : canChooseFiles;
  }
};

// The last responder of the chain: actions without target that nobody before it has reach
// the delegate's (e.g. "checkForUpdates:").
class ApplicationDelegate : public Responder {
 public:
  ~ApplicationDelegate() override = default;
  virtual void applicationDidFinishLaunching() {}
  virtual void applicationWillTerminate() {}
};

// A responder: answers "terminate:".
class Application : public Responder {
 public:
  ~Application() override = default;

  // Held weakly: the caller keeps the delegate alive.
  virtual void setDelegate(std::weak_ptr<ApplicationDelegate> delegate) = 0;
  virtual std::shared_ptr<ApplicationDelegate> delegate() const = 0;
  virtual ActivationPolicy activationPolicy() const = 0;
  virtual bool setActivationPolicy(ActivationPolicy policy) = 0;

  // Makes the application frontmost (ignoring the others).
  virtual void activate() = 0;
  virtual bool isActive() const = 0;
  // The window that takes the keys: made key last, still shown, while the application is
  // active; null otherwise.
  virtual Window* keyWindow() const = 0;
  // The default notification center (did-become-active).
  virtual NotificationCenter& notificationCenter() = 0;

  // A window over a hosting view of `body`, titled, closable, miniaturizable and resizable,
  // its content the fitting size of the view; not yet shown. The application keeps it until it
  // is released.
  virtual std::shared_ptr<Window> makeWindow(std::function<View()> body) = 0;

  // Runs the alert modally: the response of the button chosen.
  virtual ModalResponse runModal(const Alert& alert) = 0;
  // Runs the panel modally: ok with `panel.url` set, or cancel.
  virtual ModalResponse runModal(OpenPanel& panel) = 0;

  // The event loop of the entry point: finishes launching, which calls the delegate's
  // applicationDidFinishLaunching once, then serves the main thread's events until the
  // application terminates. Where the platform's run loop is served by its host (the simulated
  // desktop), it returns once launching has finished.
  virtual void run() = 0;

  // Ends the application: the delegate's applicationWillTerminate, then the process ends.
  virtual void terminate() = 0;

  // The menu bar: the main menu (null until set), shown while the application is active, and
  // the system status bar with the application's status items.
  virtual void setMainMenu(std::shared_ptr<Menu> menu) = 0;
  virtual std::shared_ptr<Menu> mainMenu() const = 0;
  virtual StatusBar& statusBar() = 0;
  // The system's symbol `name` as an image with that description; absent when this system
  // has no such symbol.
  virtual std::optional<SymbolImage> systemSymbol(std::string_view name,
                                                  std::string accessibilityDescription) const = 0;
  // Where an action without target goes now: the key window's focused text field, the key
  // window, the application, its delegate.
  virtual ResponderChain responderChain() = 0;
};

// The user-interface facilities one copy of the application is given, beside PlatformServices.
struct UIServices {
  Application& application;
  Pasteboard& pasteboard;
};

}  // namespace palewick::ui
