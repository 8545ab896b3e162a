#include "PalewickApp/GrayController.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>

#include "PalewickApp/AppChooser.h"
#include "PalewickApp/BrowserCatalog.h"
#include "PalewickCore/RuleError.h"
#include "PalewickCore/RuleStoreError.h"
#include "PalewickCore/Visibility.h"
#include "PalewickOverlay/Geometry.h"
#include "PalewickOverlay/WindowEvents.h"
#include "PalewickOverlay/WindowList.h"

namespace palewick {

GrayController::GrayController(PlatformServices& services, RuleStore store)
    : services_(services),
      log_(services.log, services.clock, services.calendar),
      overlays_(services, log_, [this] { scheduleRead(); }),
      isGrayingAvailable_(overlays_.isAvailable()),
      store_(std::move(store)),
      snapshotStore_(store_.directory(), services.files),
      usage_(store_.directory(), services),
      rules_(RuleSet::fresh()),
      browsers_(services),
      apps_(services) {
  try {
    rules_ = store_.loadOrCreate();
  } catch (const RuleStoreError& error) {
    rulesProblem_ = error.kind() == RuleStoreError::Kind::newerSchema ? RulesProblem::needsNewerApp
                                                                      : RulesProblem::unreadable;
  } catch (const std::exception&) {
    rulesProblem_ = RulesProblem::unreadable;
  }
}

GrayController::~GrayController() = default;

std::function<void()> GrayController::whileAlive(void (GrayController::*member)()) {
  return [self = std::weak_ptr<GrayController*>(self_), member] {
    if (const auto alive = self.lock()) ((*alive)->*member)();
  };
}

void GrayController::start() {
  overlays_.start();
  if (!isGrayingAvailable_) log("graying is not available on this macOS version");
  observers_.push_back(services_.workspaceNotifications.addObserver(
      NotificationName::activeSpaceDidChange, [this](const Notification&) { spaceChanged(); }));
  watch(PauseReason::displaysAsleep, services_.workspaceNotifications,
        NotificationName::screensDidSleep, NotificationName::screensDidWake);
  watch(PauseReason::sessionSwitchedAway, services_.workspaceNotifications,
        NotificationName::sessionDidResignActive, NotificationName::sessionDidBecomeActive);
  watch(PauseReason::screenLocked, services_.distributedNotifications,
        NotificationName::screenIsLocked, NotificationName::screenIsUnlocked);
  // The monitors are the controller's own: their callbacks never outlive it.
  browsers_.onChange = [this](const std::string& text) {
    log(text);
    scheduleRead();
  };
  browsers_.onBrowserQuit = [this](const Browser& browser) { browserQuit(browser); };
  browsers_.onSessionEnd = [this] { sessionEnded(); };
  apps_.setRules(rules_);
  apps_.setOnChange([this](const std::string& text) {
    log(text);
    scheduleRead();
  });
  restoreCounts();
  usage_.start();
  browsers_.start();
  apps_.start();
}

void GrayController::stop() {
  usage_.stop();
  saveCounts();
  if (rulesUnwritten_) writeRules();
  overlays_.removeWhere([](std::int64_t) { return true; },
                        [](std::int64_t) { return std::string("quitting"); });
}

void GrayController::log(std::string_view text) { log_.line(text); }

void GrayController::scheduleRead() {
  if (readScheduled_) return;
  readScheduled_ = true;
  services_.runLoop.afterDelay(coalescingDelay, [self = std::weak_ptr<GrayController*>(self_)] {
    if (const auto alive = self.lock()) {
      (*alive)->readScheduled_ = false;
      (*alive)->read();
    }
  });
}

void GrayController::keepBackupRead(bool wanted) {
  if (wanted) {
    if (!backupTimer_) {
      backupTimer_ = services_.runLoop.scheduleRepeating(backupInterval,
                                                         whileAlive(&GrayController::scheduleRead));
    }
  } else if (backupTimer_) {
    backupTimer_->invalidate();
    backupTimer_.reset();
  }
}

void GrayController::read() {
  ++readingsStarted_;
  // What the reading asks for once and hands on: the screens for every flip of a frame, the
  // running browsers and the running listed apps. None of it is kept past the reading, as the
  // status menu and the settings window read the windows and the browsers' status between
  // readings.
  const Geometry::Screens screens = Geometry::Screens::of(services_.windowServer);
  const BrowserMonitor::Running runningBrowsers = browsers_.read(screens);
  const auto listedApps = apps_.running();
  const bool listedAppRuns = !listedApps.empty();
  const bool noBrowser =
      browsers_.status(runningBrowsers).kind == BrowserMonitor::Status::Kind::noBrowser;
  keepBackupRead(!noBrowser || listedAppRuns);
  if (noBrowser && !listedAppRuns && appWindows_.empty()) return;

  windows_ = browsers_.windows(runningBrowsers);
  const std::vector<StackedWindow> stack = WindowList::stack(services_.windowServer);
  refreshScreenWindows(stack, screens);
  appWindows_ = apps_.windows(stack, listedApps, screens);
  std::vector<const ProbedWindow*> probed;
  probed.reserve(windows_.size() + appWindows_.size());
  for (const auto& window : windows_) probed.push_back(&window);
  for (const auto& window : appWindows_) probed.push_back(&window);

  const Date now = services_.clock.now();
  const Calendar calendar = services_.calendar.current();
  appearances_ = tracker_.update(rules_, trackerWindows(probed, stack), now, calendar, requests_,
                                 showInColorUntil_);
  usage_.record(tracker_.sightings(), now, pauseReasons_.empty(), calendar);

  const std::vector<ForeignWindow> gray = grayList(probed, appearances_);
  overlays_.removeWhere(
      [&](std::int64_t number) {
        return std::none_of(gray.begin(), gray.end(),
                            [number](const ForeignWindow& w) { return w.number == number; });
      },
      [&](std::int64_t number) { return colorReason(number, appearances_); });
  for (const ForeignWindow& window : gray) overlays_.place(window);

  std::vector<std::int64_t> requested;
  requested.reserve(probed.size());
  for (const ProbedWindow* window : probed) {
    if (window->screenWindow) requested.push_back(window->screenWindow->number);
  }
  overlays_.requestEvents(requested);

  // A negative difference means the wall clock was set back: the interval starts anew from the
  // new time, or running.json would keep the counts of before the change until the clock
  // catches up with them again.
  const double sinceSnapshot = now - lastSnapshot_;
  if (sinceSnapshot >= countsSaveInterval || sinceSnapshot < 0) saveCounts();
  if (rulesUnwritten_) writeRules();
  if (onRead) onRead();
}

void GrayController::refreshScreenWindows(std::span<const StackedWindow> stack,
                                          const Geometry::Screens& screens) {
  // A browser that did not answer this time keeps the windows of its last answer; their screen
  // windows are taken as they are now, so an overlay never goes back to where a window was.
  for (auto& window : windows_) {
    if (!window.screenWindow) continue;
    const auto now = std::find_if(stack.begin(), stack.end(), [&](const StackedWindow& w) {
      return w.number == window.screenWindow->number;
    });
    window.screenWindow->isOnScreen = now != stack.end();
    if (now != stack.end()) window.screenWindow->frame = Geometry::cocoa(now->bounds, screens);
  }
}

std::vector<BrowserWindow> GrayController::trackerWindows(
    std::span<const ProbedWindow* const> probed, std::span<const StackedWindow> stack) const {
  std::vector<Visibility::Window> visibility;
  visibility.reserve(stack.size());
  for (const auto& window : stack) {
    visibility.push_back({.number = window.number,
                          .frame = window.bounds,
                          .ownerPID = window.ownerPID,
                          .layer = window.layer,
                          .alpha = window.alpha});
  }
  const std::int32_t ownPID = services_.environment.processId();
  std::vector<BrowserWindow> result;
  result.reserve(probed.size());
  for (const ProbedWindow* window : probed) {
    bool onScreen = false;
    if (pauseReasons_.empty() && window->screenWindow) {
      const auto share =
          Visibility::uncoveredFraction(window->screenWindow->number, visibility, ownPID);
      onScreen = share && *share >= Visibility::visibleFraction;
    }
    result.push_back({.id = window->key, .host = window->host, .isOnScreen = onScreen});
  }
  return result;
}

std::vector<ForeignWindow> GrayController::grayList(std::span<const ProbedWindow* const> probed,
                                                    const VisitTracker::Appearances& answer) const {
  std::vector<ForeignWindow> result;
  if (!isGrayingAvailable_) return result;
  for (const ProbedWindow* window : probed) {
    const auto found = answer.find(window->key);
    if (found == answer.end() || found->second != Appearance::gray) continue;
    if (!window->screenWindow || !window->screenWindow->isOnScreen) continue;
    result.push_back({.number = window->screenWindow->number,
                      .frame = window->screenWindow->frame,
                      .isOnScreen = true});
  }
  return result;
}

std::string GrayController::colorReason(std::int64_t number,
                                        const VisitTracker::Appearances& shown) const {
  const ProbedWindow* match = nullptr;
  for (const auto* list : {&windows_, &appWindows_}) {
    for (const auto& window : *list) {
      if (window.screenWindow && window.screenWindow->number == number) {
        match = &window;
        break;
      }
    }
    if (match != nullptr) break;
  }
  if (match == nullptr) {
    return browsers_.notAllowed().empty() ? "no browser window matched it in this reading"
                                          : "control of a browser is not allowed";
  }
  if (!match->screenWindow->isOnScreen) return "its window is not on screen";
  const auto found = shown.find(match->key);
  if (found == shown.end()) return "no reading for its window";
  switch (found->second) {
    case Appearance::notListed:
      return "its visible tab is not a listed site";
    case Appearance::gray:
      return "it should still be gray";
    case Appearance::color:
      break;
  }
  if (showInColorUntil_ && services_.clock.now() < *showInColorUntil_) {
    return "showing in color for now";
  }
  return "its rule says color";
}

UsageSummary GrayController::usageSummary() const {
  if (listedKeys_.size() != rules_.sites.size() ||
      !std::equal(listedKeys_.begin(), listedKeys_.end(), rules_.sites.begin(),
                  [](const std::string& key, const SiteRule& rule) { return key == rule.host; })) {
    listedKeys_.clear();
    listedKeys_.reserve(rules_.sites.size());
    for (const auto& site : rules_.sites) listedKeys_.push_back(site.host);
  }
  return summaries_.summary(usage_.history(), listedKeys_, services_.clock.now(),
                            services_.calendar.current());
}

void GrayController::spaceChanged() {
  log("Space changed");
  overlays_.rearm();
  scheduleRead();
}

std::string_view GrayController::name(PauseReason reason) {
  switch (reason) {
    case PauseReason::displaysAsleep:
      return "displaysAsleep";
    case PauseReason::screenLocked:
      return "screenLocked";
    case PauseReason::sessionSwitchedAway:
      return "sessionSwitchedAway";
  }
  return "";
}

void GrayController::watch(PauseReason reason, NotificationCenter& center, std::string_view starts,
                           std::string_view ends) {
  observers_.push_back(
      center.addObserver(starts, [this, reason](const Notification&) { setPaused(true, reason); }));
  observers_.push_back(
      center.addObserver(ends, [this, reason](const Notification&) { setPaused(false, reason); }));
}

void GrayController::setPaused(bool paused, PauseReason reason) {
  const bool wasEmpty = pauseReasons_.empty();
  if (paused) {
    pauseReasons_.insert(reason);
  } else {
    pauseReasons_.erase(reason);
  }
  if (wasEmpty == pauseReasons_.empty()) return;
  if (pauseReasons_.empty()) {
    log("counting resumed");
  } else {
    log("counting paused: " + std::string(name(reason)));
  }
  scheduleRead();
  if (!pauseReasons_.empty()) saveCounts();
}

void GrayController::browserQuit(const Browser& browser) {
  log(browser.name + " quit");
  std::vector<std::int64_t> numbers;
  for (const auto& window : windows_) {
    if (window.key.browser == browser.bundleID && window.screenWindow) {
      numbers.push_back(window.screenWindow->number);
    }
  }
  for (const std::int64_t number : numbers) overlays_.remove(number, browser.name + " quit");
  std::erase_if(windows_, [&](const ProbedWindow& w) { return w.key.browser == browser.bundleID; });
  std::erase_if(requests_,
                [&](const auto& entry) { return entry.first.browser == browser.bundleID; });
  scheduleRead();
}

void GrayController::sessionEnded() {
  log("every browser quit");
  overlays_.removeWhere(
      [this](std::int64_t number) {
        return std::none_of(appWindows_.begin(), appWindows_.end(),
                            [number](const ProbedWindow& w) {
                              return w.screenWindow && w.screenWindow->number == number;
                            });
      },
      [](std::int64_t) { return std::string("every browser quit"); });
  tracker_.browserQuit();
  usage_.record(tracker_.sightings(), services_.clock.now(), pauseReasons_.empty(),
                services_.calendar.current());
  requests_.clear();
  if (showInColorUntil_ == Date::distantFuture()) showInColorUntil_.reset();
  windows_.clear();
  saveCounts();
}

void GrayController::saveCounts() {
  const TrackerSnapshot snapshot =
      tracker_.snapshot(services_.clock.now(), browsers_.sessionStart());
  try {
    snapshotStore_.save(snapshot);
    lastSnapshot_ = services_.clock.now();
  } catch (const std::exception&) {
    log("could not save counts");
  }
  usage_.save();
}

void GrayController::restoreCounts() {
  const std::optional<TrackerSnapshot> snapshot = snapshotStore_.load();
  if (!snapshot) return;
  std::optional<Date> earliest;
  for (const Browser& browser : BrowserCatalog::browsers()) {
    const RunningApp instance = browser.runningInstance(services_.workspace);
    if (!instance) continue;
    if (const auto launched = instance->launchDate();
        launched && (!earliest || *launched < *earliest)) {
      earliest = launched;
    }
  }
  const bool continues = earliest && snapshot->sessionStart &&
                         std::abs(*snapshot->sessionStart - *earliest) < sessionTolerance;
  tracker_.restore(*snapshot, services_.clock.now(), continues);
  log(continues ? "restored counts, including this browsing session"
                : "restored hour and day counts");
}

// Window and site actions.

void GrayController::toggleGray(const ProbedWindow& window) {
  const auto found = requests_.find(window.key);
  const bool on = found == requests_.end() || found->second != WindowRequest::grayThisWindow;
  if (on) {
    requests_[window.key] = WindowRequest::grayThisWindow;
  } else {
    requests_.erase(found);
  }
  log(on ? "gray this window on" : "gray this window off");
  read();
}

void GrayController::setPin(SitePin pin, const SiteRule& rule) {
  changeRules([&](RuleSet& rules) { rules.setPin(rule.id, pin); },
              RulesPolicy::action("site set to " + std::string(rawValue(pin))));
}

void GrayController::showInColor(std::optional<int> minutes) {
  if (minutes) {
    showInColorUntil_ = services_.clock.now() + *minutes * 60.0;
    log("show in color for " + std::to_string(*minutes) + " minutes");
  } else {
    showInColorUntil_ = Date::distantFuture();
    log("show in color for the rest of this browsing session");
  }
  read();
}

void GrayController::resumeGraying() {
  showInColorUntil_.reset();
  log("resume graying");
  read();
}

std::optional<SiteRule> GrayController::addSite(std::string_view host) {
  std::optional<SiteRule> added;
  if (!changeRules([&](RuleSet& rules) { added = rules.addSite(host); }, RulesPolicy::action())) {
    return std::nullopt;
  }
  return added;
}

std::optional<SiteRule> GrayController::addApp(std::string_view bundleID, std::string_view name) {
  std::optional<SiteRule> added;
  if (!changeRules([&](RuleSet& rules) { added = rules.addApp(bundleID, name); },
                   RulesPolicy::action())) {
    return std::nullopt;
  }
  return added;
}

void GrayController::removeSite(const SiteRule& rule) {
  changeRules([&](RuleSet& rules) { rules.removeSite(rule.id); }, RulesPolicy::action());
}

RulesChange GrayController::changeRules(const RulesEdit& edit, const RulesPolicy& policy) {
  RuleSet changed = rules_;
  try {
    edit(changed);
  } catch (const RuleError& error) {
    return RulesChange::refusedBy(error);
  } catch (const std::exception&) {
    return RulesChange::refusedBy(std::nullopt);
  }
  if (auto refusal = appRefusal(changed)) {
    return RulesChange::appRefusedFor(std::move(*refusal));
  }
  const bool settings = policy.kind == RulesPolicy::Kind::settings;
  if (settings) {
    if (rulesProblem_) return RulesChange::with(RulesChange::Outcome::rulesProblem);
    try {
      store_.save(changed);
    } catch (const std::exception&) {
      return RulesChange::with(RulesChange::Outcome::notWritten);
    }
    rulesUnwritten_ = false;
  }
  rules_ = std::move(changed);
  apps_.setRules(rules_);
  if (!policy.line.empty()) log(policy.line);
  if (!settings) writeRules();
  ++rulesChangesAnnounced_;
  if (onRulesChange) onRulesChange();
  read();
  return {};
}

std::optional<std::string> GrayController::appRefusal(const RuleSet& changed) const {
  for (const SiteRule& rule : changed.sites) {
    const auto bundleID = rule.bundleID();
    if (!bundleID) continue;
    const bool listed = std::any_of(rules_.sites.begin(), rules_.sites.end(),
                                    [&](const SiteRule& r) { return r.id == rule.id; });
    if (listed) continue;
    if (auto refusal = AppChooser::refusal(*bundleID, services_.mainBundle)) return refusal;
  }
  return std::nullopt;
}

void GrayController::writeRules() {
  if (rulesProblem_) return;
  try {
    store_.save(rules_);
    rulesUnwritten_ = false;
  } catch (const std::exception&) {
    // Not reported: the change stays in force, and every full reading and the quit write the
    // rules again until a write succeeds, so a change the user saw take effect is not lost.
    rulesUnwritten_ = true;
  }
}

}  // namespace palewick
