#include "Platform/Sim/SimWorkspace.h"

#include <algorithm>

namespace palewick {

std::vector<RunningApp> SimWorkspace::runningApplications() const {
  return {listed_.begin(), listed_.end()};
}

std::vector<RunningApp> SimWorkspace::runningApplications(
    std::string_view withBundleIdentifier) const {
  std::vector<RunningApp> matching;
  for (const auto& process : listed_) {
    if (process->hasBundleIdentifier(withBundleIdentifier)) matching.push_back(process);
  }
  return matching;
}

std::optional<std::filesystem::path> SimWorkspace::urlForApplication(
    std::string_view withBundleIdentifier) const {
  ++applicationLookups_;
  if (const auto* application = installed(withBundleIdentifier)) return application->location;
  return std::nullopt;
}

FileIcon SimWorkspace::icon(const std::filesystem::path& forFileAt) const {
  ++iconLookups_;
  const bool isApplication = std::ranges::any_of(
      installed_, [&](const Installed& application) { return application.location == forFileAt; });
  return {isApplication ? forFileAt.string() : std::string(genericIcon)};
}

bool SimWorkspace::open(std::string_view address) {
  opened_.emplace_back(address);
  if (openListener_) openListener_(address);
  return true;
}

const SimWorkspace::Installed* SimWorkspace::installed(std::string_view bundleIdentifier) const {
  const auto found = std::ranges::find(installed_, bundleIdentifier, &Installed::bundleIdentifier);
  return found == installed_.end() ? nullptr : &*found;
}

void SimWorkspace::list(std::shared_ptr<SimProcess> process, bool listFirst) {
  process->setListed(true);
  listed_.insert(listFirst ? listed_.begin() : listed_.end(), std::move(process));
}

void SimWorkspace::unlist(const SimProcess& process) {
  std::erase_if(listed_, [&](const auto& listed) { return listed.get() == &process; });
  if (frontmost_.get() == &process) frontmost_ = nullptr;
}

std::shared_ptr<SimProcess> SimWorkspace::process(std::int32_t pid) const {
  std::shared_ptr<SimProcess> terminated;
  for (const auto& process : listed_) {
    if (process->processIdentifier() != pid) continue;
    if (!process->isTerminated()) return process;
    if (!terminated) terminated = process;
  }
  return terminated;
}

std::int32_t SimWorkspace::newPid() {
  // Also passes over pids a scenario named and the pids of quit apps still listed.
  while (process(nextPid_)) ++nextPid_;
  return nextPid_++;
}

void SimWorkspace::setFrontmost(std::shared_ptr<SimProcess> process) {
  frontmost_ = process;
  if (!process) return;
  std::erase_if(activations_, [&](const auto& weak) {
    const auto earlier = weak.lock();
    return !earlier || earlier == process;
  });
  activations_.push_back(process);
}

std::shared_ptr<SimProcess> SimWorkspace::nextFrontmost(const SimProcess& leaving) const {
  for (auto it = activations_.rbegin(); it != activations_.rend(); ++it) {
    auto candidate = it->lock();
    if (!candidate || candidate.get() == &leaving) continue;
    if (candidate->isListed() && !candidate->isTerminated() && !candidate->isHidden() &&
        candidate->activationPolicy() == ActivationPolicy::regular) {
      return candidate;
    }
  }
  return nullptr;
}

}  // namespace palewick
