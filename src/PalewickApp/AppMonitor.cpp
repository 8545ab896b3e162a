#include "PalewickApp/AppMonitor.h"

#include <array>
#include <string_view>

#include "PalewickApp/BrowserCatalog.h"
#include "PalewickOverlay/Geometry.h"

namespace palewick {

namespace {

// System apps the user activates on the way to something else; never offered for the list.
constexpr std::array<std::string_view, 4> neverSuggested = {
    "com.apple.systempreferences", "com.apple.finder", "com.apple.keychainaccess",
    "com.apple.installer"};

constexpr double smallestSide = 50.0;

// NaN fails the comparison, as a width that is no number must.
bool isLargeEnough(double side) { return side >= smallestSide; }

}  // namespace

AppMonitor::AppMonitor(PlatformServices& services)
    : services_(services), webApps_(services.workspace, services.files) {}

void AppMonitor::start() {
  observe(NotificationName::didLaunchApplication, "opened");
  observe(NotificationName::didTerminateApplication, "quit");
  observe(NotificationName::didActivateApplication, "became active");
  observe(NotificationName::didHideApplication, "was hidden");
  observe(NotificationName::didUnhideApplication, "was shown");
  if (RunningApp frontmost = services_.workspace.frontmostApplication()) noteUsed(frontmost);
  if (!running().empty() && onChange_) onChange_("a listed app is open");
}

void AppMonitor::observe(std::string_view name, std::string word) {
  const bool activation = name == NotificationName::didActivateApplication;
  const bool termination = name == NotificationName::didTerminateApplication;
  // The token is a field, so the handler never outlives the monitor.
  observers_.push_back(services_.workspaceNotifications.addObserver(
      name, [this, activation, termination, word = std::move(word)](const Notification& note) {
        if (!note.application) return;
        if (activation) noteUsed(note.application);
        const auto key = this->key(*note.application);
        // After the key: a quitting web app still counts by its cached host.
        if (termination) {
          if (const auto bundleID = note.application->bundleIdentifier()) {
            webApps_.forget(*bundleID);
          }
        }
        if (key && onChange_) onChange_("a listed app " + word);
      }));
}

void AppMonitor::noteUsed(const RunningApp& application) {
  if (application->activationPolicy() != ActivationPolicy::regular) return;
  if (application->processIdentifier() == services_.environment.processId()) return;
  const auto bundleID = application->bundleIdentifier();
  if (!bundleID) return;
  for (std::string_view never : neverSuggested) {
    if (*bundleID == never) return;
  }
  lastUsed_ = application;
  if (!BrowserCatalog::browser(*bundleID)) lastUsedNonBrowser_ = application;
}

std::optional<std::string> AppMonitor::key(const RunningApplication& application) {
  const auto bundleID = application.bundleIdentifier();
  if (!bundleID) return std::nullopt;
  if (application.processIdentifier() == services_.environment.processId()) return std::nullopt;
  if (BrowserCatalog::browser(*bundleID)) return std::nullopt;
  if (const auto rule = rules_.app(*bundleID)) return rule->host;
  const auto host = webApps_.host(application);
  if (!host) return std::nullopt;
  if (const auto rule = rules_.site(*host)) return rule->host;
  return std::nullopt;
}

std::map<std::int32_t, AppMonitor::Listed> AppMonitor::running() {
  std::map<std::int32_t, Listed> result;
  for (const RunningApp& application : services_.workspace.runningApplications()) {
    if (application->isTerminated()) continue;
    const auto bundleID = application->bundleIdentifier();
    if (!bundleID) continue;
    auto key = this->key(*application);
    if (!key) continue;
    result.emplace(application->processIdentifier(), Listed{*bundleID, std::move(*key)});
  }
  return result;
}

std::vector<ProbedWindow> AppMonitor::windows(std::span<const StackedWindow> in) {
  const auto listed = running();
  if (listed.empty()) return {};
  return windows(in, listed, Geometry::Screens::of(services_.windowServer));
}

std::vector<ProbedWindow> AppMonitor::windows(std::span<const StackedWindow> in,
                                              const std::map<std::int32_t, Listed>& listed,
                                              const Geometry::Screens& screens) const {
  std::vector<ProbedWindow> result;
  if (listed.empty()) return result;
  for (const StackedWindow& window : in) {
    const auto owner = listed.find(window.ownerPID);
    if (owner == listed.end()) continue;
    if (window.layer != 0 || !(window.alpha > 0)) continue;
    if (!isLargeEnough(window.bounds.width()) || !isLargeEnough(window.bounds.height())) continue;
    result.push_back(ProbedWindow{
        .key = WindowKey{.browser = owner->second.bundleID, .window = window.number},
        .screenWindow = ForeignWindow{.number = window.number,
                                      .frame = Geometry::cocoa(window.bounds, screens),
                                      .isOnScreen = true},
        .host = owner->second.key,
    });
  }
  return result;
}

}  // namespace palewick
