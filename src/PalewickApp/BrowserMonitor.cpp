#include "PalewickApp/BrowserMonitor.h"

#include <algorithm>

#include "PalewickApp/BrowserCatalog.h"

namespace palewick {

BrowserMonitor::BrowserMonitor(PlatformServices& services)
    : services_(services),
      probe_(services.appleEvents, services.environment, services.windowServer) {}

BrowserMonitor::~BrowserMonitor() {
  tokens_.clear();
  observers_.clear();  // each stops its observer before it goes
}

void BrowserMonitor::change(const std::string& text) const {
  if (onChange) onChange(text);
}

void BrowserMonitor::observe(std::string_view name,
                             std::function<void(const Notification&)> handler) {
  tokens_.push_back(services_.workspaceNotifications.addObserver(name, std::move(handler)));
}

void BrowserMonitor::start() {
  observe(NotificationName::didLaunchApplication, [this](const Notification& notification) {
    if (const auto found = browser(notification)) browserStarted(*found);
  });
  observe(NotificationName::didTerminateApplication, [this](const Notification& notification) {
    const auto found = browser(notification);
    if (!found) return;
    std::weak_ptr<BrowserMonitor*> weak = self_;
    services_.runLoop.afterDelay(quitCheckDelay, [weak, quitting = *found] {
      const auto self = weak.lock();
      if (!self) return;
      BrowserMonitor& monitor = **self;
      if (!quitting.runningInstance(monitor.services_.workspace)) monitor.browserQuit(quitting);
    });
  });
  const auto onWord = [this](std::string_view name, std::string word, bool activation) {
    observe(name, [this, word = std::move(word), activation](const Notification& notification) {
      const auto found = browser(notification);
      if (!found) return;
      if (activation) lastActive_ = found->bundleID;
      change(found->name + " " + word);
    });
  };
  onWord(NotificationName::didActivateApplication, "became active", true);
  onWord(NotificationName::didHideApplication, "was hidden", false);
  onWord(NotificationName::didUnhideApplication, "was shown", false);
  for (const auto& [browser, app] : running()) browserStarted(browser);
}

std::vector<BrowserMonitor::RunningBrowser> BrowserMonitor::running() const {
  std::vector<RunningBrowser> found;
  for (const Browser& browser : BrowserCatalog::browsers()) {
    if (auto app = browser.runningInstance(services_.workspace)) {
      found.push_back({browser, std::move(app)});
    }
  }
  return found;
}

std::optional<Browser> BrowserMonitor::browser(const Notification& notification) const {
  if (!notification.application) return std::nullopt;
  const auto bundleID = notification.application->bundleIdentifier();
  if (!bundleID) return std::nullopt;
  return BrowserCatalog::browser(*bundleID);
}

void BrowserMonitor::browserStarted(const Browser& browser) {
  if (observers_.contains(browser.bundleID)) return;
  const RunningApp app = browser.runningInstance(services_.workspace);
  if (!app) return;
  std::weak_ptr<BrowserMonitor*> weak = self_;
  auto observer = std::make_unique<BrowserAccessibility>(
      browser,
      [weak, name = browser.name](const std::string&, const std::string& notification) {
        if (const auto self = weak.lock()) (*self)->change(name + " reported " + notification);
      },
      services_.accessibility);
  observer->start(app->processIdentifier());
  observers_.emplace(browser.bundleID, Observed{std::move(observer), app->processIdentifier()});

  if (!sessionStart_) {
    std::optional<Date> earliest;
    for (const auto& [other, instance] : running()) {
      const auto launched = instance->launchDate();
      if (launched && (!earliest || *launched < *earliest)) earliest = launched;
    }
    sessionStart_ = earliest ? *earliest : services_.clock.now();
  }
  change(browser.name + " is open");
}

void BrowserMonitor::browserQuit(const Browser& browser) {
  if (const auto found = observers_.find(browser.bundleID); found != observers_.end()) {
    found->second.observer->stop();
    observers_.erase(found);
  }
  readings_.erase(browser.bundleID);
  std::erase(notAllowed_, browser);
  const auto stillRunning = running();
  std::erase_if(allowed_, [&stillRunning](std::int32_t pid) {
    return std::ranges::none_of(stillRunning, [pid](const RunningBrowser& other) {
      return other.app->processIdentifier() == pid;
    });
  });
  if (onBrowserQuit) onBrowserQuit(browser);
  // Two browsers quitting within the same second both find none left at their quit checks; the
  // session ends at the first of them only.
  if (sessionStart_ && running().empty()) {
    sessionStart_.reset();
    if (onSessionEnd) onSessionEnd();
  }
}

BrowserMonitor::Status BrowserMonitor::status() const { return status(running()); }

BrowserMonitor::Status BrowserMonitor::status(const Running& browsers) const {
  if (browsers.empty()) return Status::noBrowser();
  if (notAllowed_.empty()) return Status::running();
  const bool allRefused = std::ranges::all_of(browsers, [this](const RunningBrowser& entry) {
    return std::ranges::find(notAllowed_, entry.browser) != notAllowed_.end();
  });
  return allRefused ? Status::notAllowed(notAllowed_.front()) : Status::running();
}

std::vector<ProbedWindow> BrowserMonitor::windows() const { return windows(running()); }

std::vector<ProbedWindow> BrowserMonitor::windows(Running browsers) const {
  const RunningApp front = services_.workspace.frontmostApplication();
  const std::optional<std::string> frontID = front ? front->bundleIdentifier() : std::nullopt;
  const auto rank = [&](const RunningBrowser& entry) {
    if (frontID && entry.browser.bundleID == *frontID) return 0;
    if (lastActive_ && entry.browser.bundleID == *lastActive_) return 1;
    return 2;
  };
  std::ranges::stable_sort(browsers, {}, rank);
  std::size_t count = 0;
  for (const auto& entry : browsers) {
    if (const auto found = readings_.find(entry.browser.bundleID); found != readings_.end()) {
      count += found->second.size();
    }
  }
  std::vector<ProbedWindow> joined;
  joined.reserve(count);
  for (const auto& entry : browsers) {
    if (const auto found = readings_.find(entry.browser.bundleID); found != readings_.end()) {
      joined.insert(joined.end(), found->second.begin(), found->second.end());
    }
  }
  return joined;
}

void BrowserMonitor::read() { read(Geometry::Screens::of(services_.windowServer)); }

BrowserMonitor::Running BrowserMonitor::read(const Geometry::Screens& screens) {
  Running browsers = running();
  BrowserProbe::Previous previous;
  for (const auto& [bundleID, reading] : readings_) {
    for (const auto& window : reading) {
      if (window.screenWindow) previous.emplace(window.key, window.screenWindow->number);
    }
  }
  std::vector<Browser> refusing;
  for (const auto& [browser, app] : browsers) {
    const std::int32_t pid = app->processIdentifier();
    // An inactive observer starts once trust is granted. One made for an earlier process of a
    // browser started again within its quit check's second would hear nothing of the new one.
    if (const auto found = observers_.find(browser.bundleID);
        found != observers_.end() &&
        (!found->second.observer->isActive() || found->second.pid != pid)) {
      found->second.observer->start(pid);
      found->second.pid = pid;
    }
    if (probe_.isCoolingDown(*app)) continue;
    if (!allowed_.contains(pid)) {
      // Never asks the user: asking belongs to the setup window.
      if (services_.appleEvents.determinePermissionToAutomate(
              browser.bundleID, AppleEvents::typeWildCard, AppleEvents::typeWildCard, false) !=
          AppleEventError::noError) {
        readings_[browser.bundleID] = {};
        refusing.push_back(browser);
        continue;
      }
      allowed_.insert(pid);
    }
    BrowserReading reading = probe_.read(browser, *app, previous, screens);
    switch (reading.kind) {
      case BrowserReading::Kind::notAllowed:
        allowed_.erase(pid);
        readings_[browser.bundleID] = {};
        refusing.push_back(browser);
        break;
      case BrowserReading::Kind::noAnswer:
        change(browser.name + " did not answer");
        break;
      case BrowserReading::Kind::windows:
        readings_[browser.bundleID] = std::move(reading.list);
        break;
    }
  }
  notAllowed_ = std::move(refusing);
  return browsers;
}

}  // namespace palewick
