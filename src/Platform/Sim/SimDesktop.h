#pragma once

// The simulated desktop: one world of virtual time, processes, notification centers and files,
// with any number of clients (copies of the application) over it. The core parts are members;
// further parts (window server, browsers, ...) are DesktopComponents added with `add`. Every
// desktop action goes through this class, which changes the workspace, lets the components
// react and posts the notifications in the platform's order. Actions change the world and queue
// the deliveries; nothing runs until the run loop is advanced or settled. Main thread.
//
// Simulator's choices, where the platform leaves the order open:
// - launch: listed, then DidLaunch, then (unless in the background or not a regular app)
//   DidActivate.
// - quit: terminated, DidTerminate, and, when it was frontmost, DidActivate of the next app at
//   once; it stays listed as terminated for the listing lag (0.3 s unless given).
// - hide: DidHide, then DidActivate of the next app when it was frontmost. Activating a hidden
//   app unhides it first (DidUnhide, DidActivate). Repeated hides, unhides and activations of
//   the frontmost app post nothing.
// - system sleep: ScreensDidSleep is delivered before the wall clock jumps, ScreensDidWake after.
// - power-off: WillPowerOff; 0.5 s later every client is asked to terminate and then ends.
// - reboot: clients end first, then the other processes quit in listing order, unlisted at once.
// - Space switch: the window server's on-screen sets change first, then ActiveSpaceDidChange;
//   switching to the active Space posts nothing.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Sim/DesktopComponent.h"
#include "Platform/Sim/MemoryFileSystem.h"
#include "Platform/Sim/SimClient.h"
#include "Platform/Sim/SimClocks.h"
#include "Platform/Sim/SimNotificationCenter.h"
#include "Platform/Sim/SimRunLoop.h"
#include "Platform/Sim/SimShellServices.h"
#include "Platform/Sim/SimTranscript.h"
#include "Platform/Sim/SimWindowServer.h"
#include "Platform/Sim/SimWorkspace.h"

namespace palewick {

class SimDesktop {
 public:
  static constexpr double defaultListingLag = 0.3;
  static constexpr double powerOffDelay = 0.5;

  SimDesktop();
  SimDesktop(const SimDesktop&) = delete;
  SimDesktop& operator=(const SimDesktop&) = delete;
  ~SimDesktop();

  SimClocks& clocks() { return clocks_; }
  SimRunLoop& runLoop() { return runLoop_; }
  SimWorkspace& workspace() { return workspace_; }
  SimNotificationCenter& workspaceNotifications() { return workspaceNotifications_; }
  SimNotificationCenter& distributedNotifications() { return distributedNotifications_; }
  SimTranscript& transcript() { return transcript_; }
  MemoryFileSystem& files() { return files_; }
  // Defaults, file locks and login items, which outlive every client.
  SimShellServices& shell() { return shell_; }
  // The window server, the first component: it acts on an app's windows before the others.
  SimWindowServer& windowServer() { return *windowServer_; }
  // Variables every client starts with (HOME is "/Users/user").
  std::map<std::string, std::string, std::less<>>& variables() { return variables_; }

  // Further parts of the world, told about every desktop action in the order added.
  template <class Component>
  Component& add(std::unique_ptr<Component> component) {
    Component& added = *component;
    components_.push_back(std::move(component));
    return added;
  }
  template <class Component>
  Component* find() const {
    for (const auto& component : components_) {
      if (auto* found = dynamic_cast<Component*>(component.get())) return found;
    }
    return nullptr;
  }

  // Time. `advance` and `settle` run due work; the others only move the clocks.
  void start(Date wall, double uptime, const std::string& zone);
  void advance(double seconds) { runLoop_.advance(seconds); }
  void settle() { runLoop_.settle(); }
  // A synchronous platform call holds the main thread for `seconds` (noted in the transcript).
  void block(double seconds);
  void setClock(Date wall);
  void setTimeZone(const std::string& zone);  // throws CalendarError
  // Displays sleep, the machine sleeps `seconds` (wall time only), then the displays wake.
  void systemSleep(double seconds);

  // Applications.
  void install(std::string bundleIdentifier, std::string name,
               std::optional<std::filesystem::path> at = std::nullopt);
  struct Launch {
    std::optional<std::string> bundleIdentifier;
    std::optional<std::string> name;                 // default: the installed name
    std::optional<std::filesystem::path> bundleURL;  // default: the installed location
    std::optional<std::int32_t> pid;                 // default: a new one, from 501 up
    std::optional<double> launchedSecondsAgo = 0;    // absent: no launch date
    ActivationPolicy policy = ActivationPolicy::regular;
    bool withoutName = false;      // no name, not even the installed one
    bool withoutLocation = false;  // no bundle location, not even the installed one
    bool background = false;
    bool listFirst = false;
  };
  // Throws std::invalid_argument for a pid a live process holds.
  std::shared_ptr<SimProcess> launch(Launch launch);
  // What becomes of a quitting application's windows. `close`: closed one by one, each with its
  // window-server close event, before the quit is announced (an ordinary quit). `vanish`: they
  // leave the window lists without close events before the quit is announced (a crash or a
  // force quit). `linger`: they stay in the lists past the announcement and leave them without
  // close events when the application is no longer listed.
  enum class QuitWindows { close, vanish, linger };
  // Throws std::invalid_argument for an unknown pid or one that has quit already.
  void quit(std::int32_t pid, double listingLag = defaultListingLag,
            QuitWindows windows = QuitWindows::close);
  void activate(std::int32_t pid);
  void hide(std::int32_t pid);
  void unhide(std::int32_t pid);

  // Windows: the user switches to another Space.
  void switchSpace(SimWindowServer::SpaceID space);

  // Session.
  void displaysSleep();
  void displaysWake();
  void lockScreen();
  void unlockScreen();
  // What the person sees of the session: a locked screen, displays asleep.
  bool isScreenLocked() const { return screenLocked_; }
  bool areDisplaysAsleep() const { return displaysAsleep_; }
  void switchSessionAway();
  void switchSessionBack();
  void powerOff();
  // The machine restarts at once: every client ends as endClient ends it, every other process
  // quits, the boot time becomes now and uptime starts again at 0. Files, defaults, login items
  // and installed apps stay.
  void reboot();

  // Clients.
  SimClient& addClient(const SimClient::Options& options = {});
  SimClient* client(ClientId id) const;
  std::vector<ClientId> clients() const;
  // Ends a copy at once: no termination handler, its work and observers dropped, its file locks
  // released, its process quits.
  void endClient(ClientId id);

  // Notes a desktop event in the transcript at the current time.
  void note(std::string text);

 private:
  std::shared_ptr<SimProcess> live(std::int32_t pid) const;
  void post(SimNotificationCenter& center, std::string_view name, RunningApp application = nullptr);
  void makeFrontmost(const std::shared_ptr<SimProcess>& process);
  void passFrontmostOn(const SimProcess& leaving);

  SimClocks clocks_;
  bool screenLocked_ = false;
  bool displaysAsleep_ = false;
  SimTranscript transcript_;
  SimRunLoop runLoop_{clocks_};
  SimWorkspace workspace_;
  SimNotificationCenter workspaceNotifications_{"workspace", clocks_, runLoop_, transcript_};
  SimNotificationCenter distributedNotifications_{"distributed", clocks_, runLoop_, transcript_};
  MemoryFileSystem files_;
  SimShellServices shell_{files_};
  std::map<std::string, std::string, std::less<>> variables_{{"HOME", "/Users/user"}};
  std::vector<std::unique_ptr<DesktopComponent>> components_;
  SimWindowServer* windowServer_ = nullptr;
  std::map<ClientId, std::unique_ptr<SimClient>> clients_;
  ClientId nextClient_ = 1;
};

}  // namespace palewick
