#pragma once

// What the application knows about the running supported browsers: it follows their launches,
// quits, activations, hides and unhides, keeps an accessibility observer per started browser,
// starts and ends the browsing session, probes every running browser in each reading after the
// automation permission check, keeps each browser's last reading and the browsers that refused,
// and hands out all browser windows, front browser first. Created once by the gray controller,
// which sets the callbacks, calls `start()` once and `read()` at the start of every reading.
// Main thread.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "PalewickApp/Browser.h"
#include "PalewickApp/BrowserAccessibility.h"
#include "PalewickApp/BrowserProbe.h"
#include "Platform/Date.h"
#include "Platform/Notifications.h"
#include "Platform/PlatformServices.h"

namespace palewick {

class BrowserMonitor {
 public:
  struct Status {
    enum class Kind { notAllowed, noBrowser, running };
    Kind kind = Kind::noBrowser;
    std::optional<Browser> browser;  // for `notAllowed`: the first browser that refused

    static Status notAllowed(Browser browser) { return {Kind::notAllowed, std::move(browser)}; }
    static Status noBrowser() { return {Kind::noBrowser, std::nullopt}; }
    static Status running() { return {Kind::running, std::nullopt}; }
    bool operator==(const Status&) const = default;
  };

  // A short English text for every change that may alter what is on screen.
  std::function<void(const std::string&)> onChange;
  // One browser has quit.
  std::function<void(const Browser&)> onBrowserQuit;
  // The last running browser has quit; called after `sessionStart()` is cleared.
  std::function<void()> onSessionEnd;

  // Checks permissions and probes through the services' Apple events and window server; the
  // services outlive the monitor.
  explicit BrowserMonitor(PlatformServices& services);
  BrowserMonitor(const BrowserMonitor&) = delete;
  BrowserMonitor& operator=(const BrowserMonitor&) = delete;
  ~BrowserMonitor();

  // Observes the workspace for the life of the monitor and starts the browsers already running.
  void start();
  // A supported browser that runs, with its live instance.
  struct RunningBrowser {
    Browser browser;
    RunningApp app;
  };
  using Running = std::vector<RunningBrowser>;

  // One probing pass over the running browsers.
  void read();
  // The same, the frames flipped with the screens the caller's reading read; gives the running
  // browsers it probed (catalog order), which that reading hands to status() and windows()
  // instead of asking the workspace again. Nothing of it is kept past the reading.
  Running read(const Geometry::Screens& screens);

  Status status() const;
  Status status(const Running& running) const;
  // Every running browser's last reading, joined: the frontmost browser first, then the one
  // activated last, then catalog order.
  std::vector<ProbedWindow> windows() const;
  std::vector<ProbedWindow> windows(Running running) const;
  // Absent while no browser runs.
  const std::optional<Date>& sessionStart() const { return sessionStart_; }
  // The browsers that refused automation in the last reading, in catalog order.
  const std::vector<Browser>& notAllowed() const { return notAllowed_; }

  // Seconds after a browser's termination at which its quit is handled, if no instance is left.
  static constexpr double quitCheckDelay = 1.0;

 private:
  std::vector<RunningBrowser> running() const;
  std::optional<Browser> browser(const Notification& notification) const;
  void browserStarted(const Browser& browser);
  void browserQuit(const Browser& browser);
  void change(const std::string& text) const;
  void observe(std::string_view name, std::function<void(const Notification&)> handler);

  PlatformServices& services_;
  BrowserProbe probe_;
  std::optional<Date> sessionStart_;
  std::vector<Browser> notAllowed_;
  std::map<std::string, std::vector<ProbedWindow>, std::less<>> readings_;
  // An observer and the process it was last started on.
  struct Observed {
    std::unique_ptr<BrowserAccessibility> observer;
    std::int32_t pid;
  };
  std::map<std::string, Observed, std::less<>> observers_;
  std::set<std::int32_t> allowed_;
  std::optional<std::string> lastActive_;
  std::vector<ObserverToken> tokens_;
  // Work queued for later (the quit check) and observers' callbacks hold the monitor through
  // this, weakly, and do nothing once it is gone.
  std::shared_ptr<BrowserMonitor*> self_ = std::make_shared<BrowserMonitor*>(this);
};

}  // namespace palewick
