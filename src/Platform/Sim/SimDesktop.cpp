#include "Platform/Sim/SimDesktop.h"

#include <cstdio>
#include <stdexcept>

#include "Platform/Notifications.h"
#include "Platform/Sim/SimAccessibility.h"
#include "Platform/Sim/SimBrowsers.h"
#include "Platform/Sim/SimLayerRuntime.h"
#include "Platform/Sim/SimOwnWindows.h"
#include "Platform/Sim/SimPrivacySettings.h"
#include "Platform/Sim/SimSkyLight.h"

namespace palewick {

namespace {

// "8h", "90s", "1h 30m 5.5s".
std::string durationText(double seconds) {
  std::string text;
  const auto whole = static_cast<long long>(seconds);
  const long long hours = whole / 3600, minutes = whole / 60 % 60;
  const double rest = seconds - static_cast<double>(hours * 3600 + minutes * 60);
  if (hours) text += std::to_string(hours) + "h";
  if (minutes) text += (text.empty() ? "" : " ") + std::to_string(minutes) + "m";
  if (rest > 0.0005 || text.empty()) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", rest);
    text += (text.empty() ? "" : " ") + std::string(buffer) + "s";
  }
  return text;
}

}  // namespace

SimDesktop::SimDesktop() : windowServer_(&add(std::make_unique<SimWindowServer>())) {
  add(std::make_unique<SimAccessibility>(*this));
  add(std::make_unique<SimBrowsers>(*this));
  // The private window-server bridge, the layer runtime and the applications' own windows.
  add(std::make_unique<SimSkyLight>(*windowServer_, runLoop_));
  add(std::make_unique<SimLayerRuntime>());
  add(std::make_unique<SimOwnWindows>(*windowServer_));
  // The system's settings open at their addresses.
  add(std::make_unique<SimPrivacySettings>(*this));
  workspace_.setOpenListener([this](std::string_view address) {
    if (auto* settings = find<SimPrivacySettings>()) settings->open(address);
  });
}

SimDesktop::~SimDesktop() {
  // Clients hold views of the core members; they go first.
  clients_.clear();
  // The last added first: later parts may hold on to earlier ones.
  while (!components_.empty()) components_.pop_back();
}

void SimDesktop::note(std::string text) {
  transcript_.event(clocks_.now(), clocks_.uptime(), std::move(text));
}

void SimDesktop::start(Date wall, double uptime, const std::string& zone) {
  clocks_.start(wall, uptime, zone);
}

void SimDesktop::block(double seconds) {
  note("the main thread is blocked for " + durationText(seconds));
  runLoop_.block(seconds);
}

void SimDesktop::setClock(Date wall) {
  clocks_.setWall(wall);
  note("clock set to " + wall.debugText());
}

void SimDesktop::setTimeZone(const std::string& zone) {
  clocks_.setTimeZone(zone);
  note("time zone " + zone);
}

void SimDesktop::systemSleep(double seconds) {
  post(workspaceNotifications_, NotificationName::screensDidSleep);
  runLoop_.settle();
  clocks_.sleep(seconds);
  note("the system slept " + durationText(seconds));
  post(workspaceNotifications_, NotificationName::screensDidWake);
}

void SimDesktop::install(std::string bundleIdentifier, std::string name,
                         std::optional<std::filesystem::path> at) {
  std::filesystem::path location =
      at ? *at : std::filesystem::path("/Applications/" + name + ".app");
  workspace_.install({std::move(bundleIdentifier), std::move(name), std::move(location)});
}

std::shared_ptr<SimProcess> SimDesktop::launch(Launch launch) {
  if (launch.pid) {
    if (const auto holder = workspace_.process(*launch.pid); holder && !holder->isTerminated()) {
      throw std::invalid_argument("pid " + std::to_string(*launch.pid) + " is in use");
    }
  }
  SimProcess::Description description;
  description.bundleIdentifier = launch.bundleIdentifier;
  const SimWorkspace::Installed* installed =
      launch.bundleIdentifier ? workspace_.installed(*launch.bundleIdentifier) : nullptr;
  description.localizedName = launch.name;
  if (!description.localizedName && installed) description.localizedName = installed->name;
  description.bundleURL = launch.bundleURL;
  if (!description.bundleURL && installed) description.bundleURL = installed->location;
  if (launch.withoutName) description.localizedName.reset();
  if (launch.withoutLocation) description.bundleURL.reset();
  description.processIdentifier = launch.pid ? *launch.pid : workspace_.newPid();
  if (launch.launchedSecondsAgo)
    description.launchDate = clocks_.now() - *launch.launchedSecondsAgo;
  description.activationPolicy = launch.policy;

  auto process = std::make_shared<SimProcess>(std::move(description));
  workspace_.list(process, launch.listFirst);
  for (const auto& component : components_) component->processLaunched(*process);
  post(workspaceNotifications_, NotificationName::didLaunchApplication, process);
  if (!launch.background && launch.policy == ActivationPolicy::regular) makeFrontmost(process);
  return process;
}

std::shared_ptr<SimProcess> SimDesktop::live(std::int32_t pid) const {
  auto process = workspace_.process(pid);
  if (!process) throw std::invalid_argument("no process has pid " + std::to_string(pid));
  if (process->isTerminated()) {
    throw std::invalid_argument(process->label() + " has quit already");
  }
  return process;
}

void SimDesktop::quit(std::int32_t pid, double listingLag, QuitWindows windows) {
  const auto process = live(pid);
  if (windows == QuitWindows::vanish) windowServer_->dropWindowsOf(pid);
  if (windows == QuitWindows::linger) windowServer_->keepWindowsAtQuit(pid);
  for (const auto& component : components_) component->processQuitting(*process);
  process->setTerminated();
  const bool wasFrontmost = workspace_.frontmostApplication() == process;
  if (wasFrontmost) workspace_.setFrontmost(nullptr);
  post(workspaceNotifications_, NotificationName::didTerminateApplication, process);
  runLoop_.post(desktopClient, listingLag, [this, process, windows] {
    if (windows == QuitWindows::linger) windowServer_->dropWindowsOf(process->processIdentifier());
    workspace_.unlist(*process);
    for (const auto& component : components_) component->processUnlisted(*process);
    note(process->label() + " (pid " + std::to_string(process->processIdentifier()) +
         ") is no longer listed");
  });
  if (wasFrontmost) passFrontmostOn(*process);
}

void SimDesktop::activate(std::int32_t pid) {
  const auto process = live(pid);
  if (process->isHidden()) unhide(pid);
  if (workspace_.frontmostApplication() == process) return;
  makeFrontmost(process);
}

void SimDesktop::hide(std::int32_t pid) {
  const auto process = live(pid);
  if (process->isHidden()) return;
  for (const auto& component : components_) component->processHiding(*process);
  process->setHidden(true);
  const bool wasFrontmost = workspace_.frontmostApplication() == process;
  if (wasFrontmost) workspace_.setFrontmost(nullptr);
  post(workspaceNotifications_, NotificationName::didHideApplication, process);
  if (wasFrontmost) passFrontmostOn(*process);
}

void SimDesktop::unhide(std::int32_t pid) {
  const auto process = live(pid);
  if (!process->isHidden()) return;
  for (const auto& component : components_) component->processUnhiding(*process);
  process->setHidden(false);
  post(workspaceNotifications_, NotificationName::didUnhideApplication, process);
}

void SimDesktop::makeFrontmost(const std::shared_ptr<SimProcess>& process) {
  for (const auto& component : components_) component->processActivating(*process);
  workspace_.setFrontmost(process);
  post(workspaceNotifications_, NotificationName::didActivateApplication, process);
}

void SimDesktop::passFrontmostOn(const SimProcess& leaving) {
  if (const auto next = workspace_.nextFrontmost(leaving)) makeFrontmost(next);
}

void SimDesktop::switchSpace(SimWindowServer::SpaceID space) {
  if (windowServer_->setActiveSpace(space)) {
    post(workspaceNotifications_, NotificationName::activeSpaceDidChange);
  }
}

void SimDesktop::displaysSleep() {
  displaysAsleep_ = true;
  post(workspaceNotifications_, NotificationName::screensDidSleep);
}
void SimDesktop::displaysWake() {
  displaysAsleep_ = false;
  post(workspaceNotifications_, NotificationName::screensDidWake);
}
void SimDesktop::lockScreen() {
  screenLocked_ = true;
  post(distributedNotifications_, NotificationName::screenIsLocked);
}
void SimDesktop::unlockScreen() {
  screenLocked_ = false;
  post(distributedNotifications_, NotificationName::screenIsUnlocked);
}
void SimDesktop::switchSessionAway() {
  post(workspaceNotifications_, NotificationName::sessionDidResignActive);
}
void SimDesktop::switchSessionBack() {
  post(workspaceNotifications_, NotificationName::sessionDidBecomeActive);
}

void SimDesktop::powerOff() {
  post(workspaceNotifications_, NotificationName::willPowerOff);
  runLoop_.post(desktopClient, powerOffDelay, [this] {
    for (const ClientId id : clients()) {
      auto* ending = client(id);
      if (!ending) continue;
      if (const auto terminate = ending->terminationHandler()) terminate();
      endClient(id);
    }
  });
}

void SimDesktop::reboot() {
  for (const ClientId id : clients()) endClient(id);
  for (const RunningApp& application : workspace_.runningApplications()) {
    if (!application->isTerminated()) quit(application->processIdentifier(), 0);
  }
  clocks_.reboot();
  note("the system restarted");
}

void SimDesktop::post(SimNotificationCenter& center, std::string_view name,
                      RunningApp application) {
  center.post({std::string(name), std::move(application)});
}

SimClient& SimDesktop::addClient(const SimClient::Options& options) {
  Launch launch;
  launch.bundleIdentifier = options.bundleIdentifier;
  launch.name = options.name;
  launch.pid = options.pid;
  launch.bundleURL = options.bundleURL;
  launch.policy = ActivationPolicy::accessory;
  launch.background = true;
  auto process = this->launch(std::move(launch));
  auto variables = variables_;
  for (auto& [name, value] : options.variables) variables[name] = value;
  const ClientId id = nextClient_++;
  auto& added = *clients_
                     .emplace(id, std::make_unique<SimClient>(*this, id, std::move(process),
                                                              std::move(variables), options))
                     .first->second;
  for (const auto& component : components_) component->clientAdded(added);
  return added;
}

SimClient* SimDesktop::client(ClientId id) const {
  const auto found = clients_.find(id);
  return found == clients_.end() ? nullptr : found->second.get();
}

std::vector<ClientId> SimDesktop::clients() const {
  std::vector<ClientId> ids;
  for (const auto& [id, client] : clients_) ids.push_back(id);
  return ids;
}

void SimDesktop::endClient(ClientId id) {
  const auto found = clients_.find(id);
  if (found == clients_.end()) return;
  for (const auto& component : components_) component->clientEnding(id);
  runLoop_.endClient(id);
  workspaceNotifications_.endClient(id);
  distributedNotifications_.endClient(id);
  const std::int32_t pid = found->second->pid();
  shell_.fileLocks().releaseAll(pid);
  clients_.erase(found);
  if (const auto process = workspace_.process(pid); process && !process->isTerminated()) quit(pid);
}

}  // namespace palewick
