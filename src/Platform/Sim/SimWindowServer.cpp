#include "Platform/Sim/SimWindowServer.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

namespace palewick {

SimWindowServer::InfoList SimWindowServer::copyWindowInfo(std::uint32_t option,
                                                          std::uint32_t relativeTo) const {
  constexpr std::uint32_t modelled = optionOnScreenOnly | optionExcludeDesktopElements;
  if (relativeTo != nullWindow || (option & ~modelled) != 0) return nullptr;
  if (failingOptions_.contains(option)) return nullptr;
  Snapshot& snapshot = snapshots_[option];
  if (!snapshot.list || snapshot.version != version_) {
    snapshot = {.version = version_,
                .list = std::make_shared<const plist::Array>(buildWindowInfo(option))};
  }
  return snapshot.list;
}

plist::Array SimWindowServer::buildWindowInfo(std::uint32_t option) const {
  const bool onScreenOnly = (option & optionOnScreenOnly) != 0;
  const bool withoutDesktop = (option & optionExcludeDesktopElements) != 0;
  plist::Array list;
  list.reserve(order_.size());
  for (const Window& window : order_) {
    if (onScreenOnly && !isOnScreen(window)) continue;
    if (withoutDesktop && window.desktopElement) continue;
    list.push_back(describe(window));
  }
  if (frontMostWithoutNumber_ && !list.empty()) {
    if (auto* first = std::get_if<plist::Dictionary>(&list.front().content)) {
      first->erase(std::string(WindowInfoKey::number));
    }
  }
  return list;
}

plist::Value SimWindowServer::describe(const Window& window) const {
  const auto fault = faults_.find(window.number);
  if (fault != faults_.end() && fault->second.replacement) return *fault->second.replacement;
  plist::Dictionary description{
      {std::string(WindowInfoKey::number), plist::Value{std::int64_t{window.number}}},
      {std::string(WindowInfoKey::ownerPID), plist::Value{std::int64_t{window.ownerPID}}},
      {std::string(WindowInfoKey::layer), plist::Value{window.layer}},
      {std::string(WindowInfoKey::bounds), plist::Value{dictionaryFromRect(window.bounds)}},
      {std::string(WindowInfoKey::alpha), plist::Value{window.alpha}},
  };
  if (fault != faults_.end()) {
    for (const auto& [key, value] : fault->second.keys) {
      if (value) {
        description.insert_or_assign(key, *value);
      } else {
        description.erase(key);
      }
    }
  }
  return plist::Value{std::move(description)};
}

bool SimWindowServer::isOnScreen(const Window& window) const {
  return window.orderedIn && !window.minimized && !hiddenOwners_.contains(window.ownerPID) &&
         (window.space == allSpaces || window.space == activeSpace_);
}

bool SimWindowServer::isOnScreen(WindowNumber number) const {
  const Window* found = window(number);
  return found != nullptr && isOnScreen(*found);
}

const SimWindowServer::Window* SimWindowServer::window(WindowNumber number) const {
  const auto found = std::find_if(order_.begin(), order_.end(),
                                  [&](const Window& w) { return w.number == number; });
  return found == order_.end() ? nullptr : &*found;
}

SimWindowServer::Window* SimWindowServer::find(WindowNumber number) {
  return const_cast<Window*>(std::as_const(*this).window(number));
}

std::vector<SimWindowServer::Window>::iterator SimWindowServer::frontOfLayer(std::int64_t layer) {
  return std::find_if(order_.begin(), order_.end(),
                      [&](const Window& w) { return w.layer <= layer; });
}

ObserverToken SimWindowServer::listen(Listener listener) {
  const std::uint64_t id = listeners_->next++;
  listeners_->byId.emplace(id, std::move(listener));
  return ObserverToken([weak = std::weak_ptr<Listeners>(listeners_), id] {
    if (const auto listeners = weak.lock()) listeners->byId.erase(id);
  });
}

void SimWindowServer::report(Change change) {
  // Every reported change is made before it is reported; a listener's query sees it.
  changed();
  // The listeners as they stand now; one removed meanwhile is skipped.
  const auto listeners = listeners_;
  std::vector<std::uint64_t> ids;
  ids.reserve(listeners->byId.size());
  for (const auto& [id, listener] : listeners->byId) ids.push_back(id);
  for (const std::uint64_t id : ids) {
    const auto found = listeners->byId.find(id);
    if (found == listeners->byId.end()) continue;
    const Listener listener = found->second;  // it may remove itself while it runs
    listener(change);
  }
}

SimWindowServer::WindowNumber SimWindowServer::open(const WindowSpec& spec) {
  WindowNumber number = 0;
  if (spec.number) {
    number = *spec.number;
    if (number == nullWindow || window(number) != nullptr) {
      throw std::invalid_argument("window number " + std::to_string(number) + " is not free");
    }
  } else {
    while (nextNumber_ == nullWindow || window(nextNumber_) != nullptr) ++nextNumber_;
    number = nextNumber_++;
  }
  const Window made{.number = number,
                    .ownerPID = spec.ownerPID,
                    .layer = spec.layer,
                    .alpha = spec.alpha,
                    .bounds = spec.bounds,
                    .space = spec.space,
                    .minimized = spec.minimized,
                    .orderedIn = spec.orderedIn,
                    .desktopElement = spec.desktopElement,
                    .name = spec.name,
                    .title = spec.title,
                    .tab = spec.tab,
                    .scriptID = spec.scriptID.value_or(std::int64_t{number}),
                    .pageTitle = spec.tab ? spec.pageTitle : std::nullopt};
  order_.insert(frontOfLayer(spec.layer), made);
  report({.kind = Change::Kind::opened, .window = number});
  return number;
}

bool SimWindowServer::move(WindowNumber number, Point origin) {
  Window* found = find(number);
  if (found == nullptr) return false;
  return setBounds(number, Rect(origin, found->bounds.size));
}

bool SimWindowServer::resize(WindowNumber number, Size size) {
  Window* found = find(number);
  if (found == nullptr) return false;
  return setBounds(number, Rect(found->bounds.origin, size));
}

bool SimWindowServer::setBounds(WindowNumber number, const Rect& bounds) {
  Window* found = find(number);
  if (found == nullptr) return false;
  // A NaN edge set again counts as unchanged.
  auto same = [](double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); };
  const bool moved = !same(found->bounds.origin.x, bounds.origin.x) ||
                     !same(found->bounds.origin.y, bounds.origin.y);
  const bool resized = !same(found->bounds.size.width, bounds.size.width) ||
                       !same(found->bounds.size.height, bounds.size.height);
  found->bounds = bounds;
  if (moved) report({.kind = Change::Kind::moved, .window = number});
  if (resized) report({.kind = Change::Kind::resized, .window = number});
  return moved || resized;
}

bool SimWindowServer::raise(WindowNumber number) {
  const auto at = std::find_if(order_.begin(), order_.end(),
                               [&](const Window& w) { return w.number == number; });
  if (at == order_.end()) return false;
  const auto front = frontOfLayer(at->layer);
  if (front == at) return false;
  std::rotate(front, at, at + 1);
  report({.kind = Change::Kind::reordered, .window = number});
  return true;
}

bool SimWindowServer::lower(WindowNumber number) {
  const auto at = std::find_if(order_.begin(), order_.end(),
                               [&](const Window& w) { return w.number == number; });
  if (at == order_.end()) return false;
  const std::int64_t layer = at->layer;
  const auto back =
      std::find_if(at + 1, order_.end(), [&](const Window& w) { return w.layer < layer; });
  if (back == at + 1) return false;
  std::rotate(at, at + 1, back);
  report({.kind = Change::Kind::reordered, .window = number});
  return true;
}

bool SimWindowServer::orderAbove(WindowNumber number, WindowNumber relativeTo) {
  if (number == relativeTo) return false;
  const auto at = std::find_if(order_.begin(), order_.end(),
                               [&](const Window& w) { return w.number == number; });
  if (at == order_.end() || window(relativeTo) == nullptr) return false;
  Window moving = *at;
  const bool wasOut = !moving.orderedIn;
  const auto oldIndex = at - order_.begin();
  order_.erase(at);
  auto target = std::find_if(order_.begin(), order_.end(),
                             [&](const Window& w) { return w.number == relativeTo; });
  if (target->layer < moving.layer) {
    // The back of its own layer.
    target = std::find_if(order_.begin(), order_.end(),
                          [&](const Window& w) { return w.layer < moving.layer; });
  } else if (target->layer > moving.layer) {
    target = frontOfLayer(moving.layer);
  }
  moving.orderedIn = true;
  const auto newIndex = target - order_.begin();
  order_.insert(target, moving);
  if (wasOut) report({.kind = Change::Kind::orderedIn, .window = number});
  if (newIndex != oldIndex) report({.kind = Change::Kind::reordered, .window = number});
  return wasOut || newIndex != oldIndex;
}

bool SimWindowServer::minimize(WindowNumber number) {
  Window* found = find(number);
  if (found == nullptr || found->minimized) return false;
  found->minimized = true;
  report({.kind = Change::Kind::minimized, .window = number});
  return true;
}

bool SimWindowServer::restore(WindowNumber number) {
  Window* found = find(number);
  if (found == nullptr || !found->minimized) return false;
  found->minimized = false;
  report({.kind = Change::Kind::restored, .window = number});
  return true;
}

bool SimWindowServer::orderOut(WindowNumber number) {
  Window* found = find(number);
  if (found == nullptr || !found->orderedIn) return false;
  found->orderedIn = false;
  report({.kind = Change::Kind::orderedOut, .window = number});
  return true;
}

bool SimWindowServer::orderIn(WindowNumber number) {
  Window* found = find(number);
  if (found == nullptr || found->orderedIn) return false;
  found->orderedIn = true;
  report({.kind = Change::Kind::orderedIn, .window = number});
  return true;
}

bool SimWindowServer::close(WindowNumber number) { return remove(number, false); }

bool SimWindowServer::remove(WindowNumber number, bool withoutEvent) {
  const auto at = std::find_if(order_.begin(), order_.end(),
                               [&](const Window& w) { return w.number == number; });
  if (at == order_.end()) return false;
  const std::int32_t owner = at->ownerPID;
  order_.erase(at);
  faults_.erase(number);
  report(
      {.kind = Change::Kind::closed, .window = number, .pid = owner, .withoutEvent = withoutEvent});
  return true;
}

bool SimWindowServer::sendToSpace(WindowNumber number, SpaceID space) {
  Window* found = find(number);
  if (found == nullptr || found->space == space) return false;
  found->space = space;
  report({.kind = Change::Kind::sentToSpace, .window = number, .space = space});
  return true;
}

bool SimWindowServer::setOwnerHidden(std::int32_t pid, bool hidden) {
  const bool changed = hidden ? hiddenOwners_.insert(pid).second : hiddenOwners_.erase(pid) > 0;
  if (changed) {
    report({.kind = hidden ? Change::Kind::ownerHidden : Change::Kind::ownerShown, .pid = pid});
  }
  return changed;
}

bool SimWindowServer::setActiveSpace(SpaceID space) {
  if (space == allSpaces || space == activeSpace_) return false;
  activeSpace_ = space;
  report({.kind = Change::Kind::spaceSwitched, .space = space});
  return true;
}

bool SimWindowServer::setTab(WindowNumber number, std::optional<std::string> address,
                             std::optional<std::string> pageTitle) {
  Window* found = find(number);
  if (!address) pageTitle.reset();
  if (found == nullptr || (found->tab == address && found->pageTitle == pageTitle)) return false;
  const bool sameAddress = found->tab == address;
  found->tab = std::move(address);
  found->pageTitle = std::move(pageTitle);
  report({.kind = sameAddress ? Change::Kind::titleChanged : Change::Kind::tabChanged,
          .window = number,
          .pid = found->ownerPID});
  return true;
}

std::string SimWindowServer::Window::shownTitle() const {
  if (!tab) return title;
  return pageTitle ? *pageTitle : tabHost();
}

std::string SimWindowServer::Window::tabHost() const {
  if (!tab) return {};
  std::string_view host(*tab);
  if (const auto scheme = host.find("://"); scheme != std::string_view::npos) {
    host.remove_prefix(scheme + 3);
  }
  return std::string(host.substr(0, host.find_first_of("/:?#")));
}

bool SimWindowServer::setTitle(WindowNumber number, std::string title) {
  Window* found = find(number);
  if (found == nullptr || found->title == title) return false;
  found->title = std::move(title);
  report({.kind = Change::Kind::titleChanged, .window = number, .pid = found->ownerPID});
  return true;
}

std::vector<SimWindowServer::WindowNumber> SimWindowServer::windowsOf(std::int32_t pid) const {
  std::vector<WindowNumber> numbers;
  for (const Window& window : order_) {
    if (window.ownerPID == pid) numbers.push_back(window.number);
  }
  return numbers;
}

void SimWindowServer::raiseWindowsOf(std::int32_t pid) {
  changed();
  std::vector<WindowNumber> before;
  for (const Window& window : order_) before.push_back(window.number);
  // Layers stay in their order; within each, the application's windows come first.
  std::stable_sort(order_.begin(), order_.end(), [pid](const Window& a, const Window& b) {
    if (a.layer != b.layer) return a.layer > b.layer;
    return a.ownerPID == pid && b.ownerPID != pid;
  });
  for (std::size_t at = 0; at < order_.size(); ++at) {
    if (order_[at].ownerPID == pid && order_[at].number != before[at]) {
      report({.kind = Change::Kind::reordered, .window = order_[at].number});
    }
  }
}

void SimWindowServer::closeWindowsOf(std::int32_t pid) {
  for (const WindowNumber number : windowsOf(pid)) close(number);
}

void SimWindowServer::dropWindowsOf(std::int32_t pid) {
  for (const WindowNumber number : windowsOf(pid)) remove(number, true);
}

void SimWindowServer::processActivating(SimProcess& process) {
  raiseWindowsOf(process.processIdentifier());
}

void SimWindowServer::processHiding(SimProcess& process) {
  setOwnerHidden(process.processIdentifier(), true);
}

void SimWindowServer::processUnhiding(SimProcess& process) {
  setOwnerHidden(process.processIdentifier(), false);
}

void SimWindowServer::processQuitting(SimProcess& process) {
  if (keptAtQuit_.erase(process.processIdentifier()) == 0)
    closeWindowsOf(process.processIdentifier());
  // A later process may reuse the pid; it starts shown.
  if (hiddenOwners_.erase(process.processIdentifier()) > 0) changed();
}

void SimWindowServer::addScreen(const Rect& frame) {
  screens_.push_back(frame);
  report({.kind = Change::Kind::screensChanged});
}

bool SimWindowServer::removeScreen(std::size_t index) {
  if (index >= screens_.size()) return false;
  screens_.erase(screens_.begin() + static_cast<std::ptrdiff_t>(index));
  report({.kind = Change::Kind::screensChanged});
  return true;
}

void SimWindowServer::removeAllScreens() {
  if (screens_.empty()) return;
  screens_.clear();
  report({.kind = Change::Kind::screensChanged});
}

void SimWindowServer::setDescriptionValue(WindowNumber number, std::string_view key,
                                          plist::Value value) {
  faults_[number].keys.insert_or_assign(std::string(key), std::move(value));
  changed();
}

void SimWindowServer::removeDescriptionKey(WindowNumber number, std::string_view key) {
  faults_[number].keys.insert_or_assign(std::string(key), std::nullopt);
  changed();
}

void SimWindowServer::replaceDescription(WindowNumber number, plist::Value value) {
  faults_[number].replacement = std::move(value);
  changed();
}

void SimWindowServer::clearDescriptionFaults(WindowNumber number) {
  faults_.erase(number);
  changed();
}

void SimWindowServer::setFrontMostEntryWithoutNumber(bool on) {
  frontMostWithoutNumber_ = on;
  changed();
}

void SimWindowServer::setQueryFails(std::uint32_t option, bool fails) {
  if (fails) {
    failingOptions_.insert(option);
  } else {
    failingOptions_.erase(option);
  }
  changed();
}

}  // namespace palewick
