#pragma once

// The app-side counterpart of the browser monitor: which running applications the rules cover
// and under which rule key (an app rule for the bundle identifier, or a site rule covering a
// web app's host), the windows of those apps among the window server's stack, change texts when
// a listed app opens, quits, becomes active, hides or shows, and the app the user used last.
// Created once by the gray controller and kept for the life of the process; main thread.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "PalewickApp/ProbedWindow.h"
#include "PalewickApp/WebAppHosts.h"
#include "PalewickCore/RuleSet.h"
#include "PalewickOverlay/Geometry.h"
#include "PalewickOverlay/StackedWindow.h"
#include "Platform/Notifications.h"
#include "Platform/PlatformServices.h"

namespace palewick {

class AppMonitor {
 public:
  // The services are borrowed and must outlive the monitor. Nothing is observed before start().
  explicit AppMonitor(PlatformServices& services);
  AppMonitor(const AppMonitor&) = delete;
  AppMonitor& operator=(const AppMonitor&) = delete;

  // Receives the change texts ("a listed app opened", ...); none is sent while it is unset.
  void setOnChange(std::function<void(const std::string&)> onChange) {
    onChange_ = std::move(onChange);
  }
  // The rules that keys are matched against, replaced whole.
  void setRules(RuleSet rules) { rules_ = std::move(rules); }
  const RuleSet& rules() const { return rules_; }

  // The last activated ordinary app other than this program and the system apps never
  // suggested; the second is never a catalog browser. Null until one is activated; neither is
  // cleared when that app quits.
  const RunningApp& lastUsed() const { return lastUsed_; }
  const RunningApp& lastUsedNonBrowser() const { return lastUsedNonBrowser_; }

  // Observes launches, terminations, activations, hides and unhides for as long as the monitor
  // lives, notes the frontmost app, and reports "a listed app is open" when one runs already.
  // Called once.
  void start();

  // The key of the rule that covers the app; absent for this program, for catalog browsers
  // (covered site by site) and for apps without a bundle identifier. Reads a web app's bundle
  // on the first question after it starts.
  std::optional<std::string> key(const RunningApplication& application);

  struct Listed {
    std::string bundleID;
    std::string key;
    bool operator==(const Listed&) const = default;
  };
  // Every running, not yet terminated app a rule covers, by process id.
  std::map<std::int32_t, Listed> running();

  // The covered apps' ordinary windows among `in` (front-most first, as read by the caller), in
  // the stack's order: layer 0, not transparent, at least 50 by 50 points. Only the screens are
  // asked of the window server, to flip the frames.
  std::vector<ProbedWindow> windows(std::span<const StackedWindow> in);
  // The same for a reading that found `listed` running and read the screens once.
  std::vector<ProbedWindow> windows(std::span<const StackedWindow> in,
                                    const std::map<std::int32_t, Listed>& listed,
                                    const Geometry::Screens& screens) const;

  // The web-app answers so far; an entry goes when its app quits.
  const WebAppHosts& webApps() const { return webApps_; }

 private:
  void observe(std::string_view name, std::string word);
  void noteUsed(const RunningApp& application);

  PlatformServices& services_;
  std::function<void(const std::string&)> onChange_;
  RuleSet rules_ = RuleSet::fresh();
  RunningApp lastUsed_;
  RunningApp lastUsedNonBrowser_;
  WebAppHosts webApps_;
  std::vector<ObserverToken> observers_;
};

}  // namespace palewick
