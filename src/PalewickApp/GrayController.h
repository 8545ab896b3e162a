#pragma once

// The one object that joins the rules, the visit tracker, the browser and app monitors, the
// usage keeper and the gray overlays. The application creates it once at start-up over the
// rule store of the data folder, calls start() once and stop() at quit; the user interface reads
// its state and goes through its operations. Change signals (the monitors' change texts, closed
// and hidden windows, a Space change, a pause starting or ending, a browser quitting, the backup
// timer) ask for a reading, coalesced into one 0.15 s after the first request; user actions read
// at once. A reading probes the browsers and listed apps, lets the tracker count and answer an
// appearance per window, records usage, takes overlays off windows back in color, lays an
// overlay directly above each window that must be gray, asks the window server for the events
// of every probed window and saves the counts at most every 300 s. The overlays, and the
// window-server events that keep them on their windows between readings, are its OverlaySet.
// Lines it writes begin with the local time "HH:mm:ss" and a blank. Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "PalewickApp/AppMonitor.h"
#include "PalewickApp/Browser.h"
#include "PalewickApp/BrowserMonitor.h"
#include "PalewickApp/OverlaySet.h"
#include "PalewickApp/ProbedWindow.h"
#include "PalewickApp/RulesChange.h"
#include "PalewickApp/UsageKeeper.h"
#include "PalewickCore/RuleSet.h"
#include "PalewickCore/RuleStore.h"
#include "PalewickCore/SitePin.h"
#include "PalewickCore/SiteRule.h"
#include "PalewickCore/TrackerSnapshotStore.h"
#include "PalewickCore/UsageSummary.h"
#include "PalewickCore/UsageSummaryCache.h"
#include "PalewickCore/VisitTracker.h"
#include "PalewickOverlay/ForeignWindow.h"
#include "PalewickOverlay/Geometry.h"
#include "PalewickOverlay/StackedWindow.h"
#include "Platform/Date.h"
#include "Platform/Notifications.h"
#include "Platform/OwnWindows.h"
#include "Platform/PlatformServices.h"
#include "Platform/RunLoop.h"
#include "Platform/TimestampedLog.h"

namespace palewick {

class GrayController {
 public:
  // Why the rules file was not usable at start.
  enum class RulesProblem { needsNewerApp, unreadable };
  // Why counting is paused; the names are written in "counting paused: " lines.
  enum class PauseReason { displaysAsleep, screenLocked, sessionSwitchedAway };

  static constexpr double coalescingDelay = 0.15;
  static constexpr double backupInterval = 5.0;
  static constexpr double countsSaveInterval = 300;
  // How far the saved session start may lie from the earliest browser launch for the browsing
  // session to go on after a restart (strictly less).
  static constexpr double sessionTolerance = 2.0;

  // Loads the rules of `store` (creating the file when there is none) and the usage history of
  // its folder; never throws: a rules file that cannot be used leaves fresh rules in memory and
  // `rulesProblem()` set. The services outlive the controller.
  GrayController(PlatformServices& services, RuleStore store);
  GrayController(const GrayController&) = delete;
  GrayController& operator=(const GrayController&) = delete;
  ~GrayController();

  // Once, on the copy's main thread (a task of its run loop: the window-server callback finds
  // the controller of the copy whose code runs): observers, callbacks, the event callback, the
  // saved counts, the usage run and the monitors. Makes no reading.
  void start();
  // Once, at quit: ends the usage run, saves the counts, writes rules whose last write failed and
  // removes every overlay.
  void stop();

  // One diagnostic line with the local time in front.
  void log(std::string_view text);

  // One reading at once.
  void read();
  // Asks for one reading 0.15 s from now unless one is asked for already.
  void scheduleRead();

  // Why the overlay of screen window `number` is being removed, given the reading's answer.
  std::string colorReason(std::int64_t number, const VisitTracker::Appearances& shown) const;
  // The seven-day summary of the usage history over the listed rules, as it stands at each call
  // (the days before today summed once per day or after they change; today's part each time).
  UsageSummary usageSummary() const;

  // What the user interface reads.
  bool isGrayingAvailable() const { return isGrayingAvailable_; }
  const std::optional<RulesProblem>& rulesProblem() const { return rulesProblem_; }
  const RuleSet& rules() const { return rules_; }
  // The browser windows of the last reading, front browser first.
  const std::vector<ProbedWindow>& windows() const { return windows_; }
  const VisitTracker::Requests& requests() const { return requests_; }
  const VisitTracker& tracker() const { return tracker_; }
  const std::optional<Date>& showInColorUntil() const { return showInColorUntil_; }
  BrowserMonitor& browsers() { return browsers_; }
  AppMonitor& apps() { return apps_; }
  UsageKeeper& usage() { return usage_; }
  // Called after every rule change and at the end of every completed reading; set by the
  // settings window.
  std::function<void()> onRulesChange;
  std::function<void()> onRead;

  // The one way the rules in force change: `edit` applied to them under the caller's policy.
  // A change the edit refuses, or one that lists an app that may not be listed, changes
  // nothing. Otherwise, for the status menu's actions: the change is in force and handed to the
  // app monitor, the policy's line is logged, the rules are written unless the file could not
  // be used at start (a failed write goes unreported; the rules are written again at every
  // full reading and at quit until a write succeeds), the change is announced through
  // onRulesChange and a reading runs. For the settings window's save: refused while the file
  // could not be used at start, written first (a failed write refuses the change), then in
  // force, handed over, logged, announced and read.
  RulesChange changeRules(const RulesEdit& edit, const RulesPolicy& policy);

  // Window and site actions: the status menu's operations. Each runs a reading at once before
  // it returns; those that change the rules go through changeRules with the actions' policy.
  // Gray `window` on demand, or end that request; rules are not touched.
  void toggleGray(const ProbedWindow& window);
  // Pins the rule with `rule`'s id; nothing at all happens when no rule has it any more.
  void setPin(SitePin pin, const SiteRule& rule);
  // Every listed window in color for `minutes`, or without a number for the rest of this
  // browsing session; a new call replaces the period before.
  void showInColor(std::optional<int> minutes);
  // Ends a show-in-color period at once ("resume graying").
  void resumeGraying();
  // The new rule, or absent (nothing changed) when the rules refuse the host or app.
  std::optional<SiteRule> addSite(std::string_view host);
  std::optional<SiteRule> addApp(std::string_view bundleID, std::string_view name);
  // Removes the rule with `rule`'s id; an unknown id changes nothing but still writes and reads.
  void removeSite(const SiteRule& rule);

  static std::string_view name(PauseReason reason);

 private:
  friend class GrayControllerInspection;

  void keepBackupRead(bool wanted);
  // Why the app of a rule that `changed` lists and the rules in force do not may not be listed.
  std::optional<std::string> appRefusal(const RuleSet& changed) const;
  // Writes the rules in force unless a rules problem stands; remembers a failed write.
  void writeRules();
  // Steps of a reading: the screen windows of browsers' kept windows as the stack shows them
  // now; the tracker's view of every probed window; the screen windows that must be gray.
  void refreshScreenWindows(std::span<const StackedWindow> stack, const Geometry::Screens& screens);
  std::vector<BrowserWindow> trackerWindows(std::span<const ProbedWindow* const> probed,
                                            std::span<const StackedWindow> stack) const;
  std::vector<ForeignWindow> grayList(std::span<const ProbedWindow* const> probed,
                                      const VisitTracker::Appearances& answer) const;
  void spaceChanged();
  void setPaused(bool paused, PauseReason reason);
  void watch(PauseReason reason, NotificationCenter& center, std::string_view starts,
             std::string_view ends);
  void browserQuit(const Browser& browser);
  void sessionEnded();
  void saveCounts();
  void restoreCounts();
  // Work queued for later holds the controller through this and does nothing once it is gone.
  std::function<void()> whileAlive(void (GrayController::*member)());

  PlatformServices& services_;
  TimestampedLog log_;
  OverlaySet overlays_;
  bool isGrayingAvailable_;
  RuleStore store_;
  TrackerSnapshotStore snapshotStore_;
  UsageKeeper usage_;
  std::optional<RulesProblem> rulesProblem_;
  RuleSet rules_;
  std::vector<ProbedWindow> windows_;
  std::vector<ProbedWindow> appWindows_;
  // The tracker's answer in the latest full reading, by window.
  VisitTracker::Appearances appearances_;
  std::optional<Date> showInColorUntil_;
  VisitTracker tracker_;
  BrowserMonitor browsers_;
  AppMonitor apps_;
  std::unique_ptr<Timer> backupTimer_;
  VisitTracker::Requests requests_;
  std::set<PauseReason> pauseReasons_;
  bool readScheduled_ = false;
  Date lastSnapshot_ = Date::distantPast();
  // The rules in force differ from the rules file: their last write failed.
  bool rulesUnwritten_ = false;
  // Counted for GrayControllerInspection: readings begun, rule changes announced.
  std::uint64_t readingsStarted_ = 0;
  std::uint64_t rulesChangesAnnounced_ = 0;
  std::vector<ObserverToken> observers_;
  mutable UsageSummaryCache summaries_;
  mutable std::vector<std::string> listedKeys_;  // the rules' keys as last handed to it
  std::shared_ptr<GrayController*> self_ = std::make_shared<GrayController*>(this);
};

}  // namespace palewick
