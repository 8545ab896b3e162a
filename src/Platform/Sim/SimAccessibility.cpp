#include "Platform/Sim/SimAccessibility.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "Platform/Sim/SimDesktop.h"

namespace palewick {

namespace {

// A fault of the program under simulation that would be undefined behaviour on the platform:
// reported and fatal in every build, so that no test passes over it.
[[noreturn]] void simulatorFault(const std::string& message) {
  std::fprintf(stderr, "simulator: %s\n", message.c_str());
  std::fflush(stderr);
  std::abort();
}

// Window elements are numbered by their window; elements within a window get ids above every
// window number.
constexpr std::uint64_t innerElements = std::uint64_t{1} << 32;

class SimElement final : public AXUIElement {
 public:
  explicit SimElement(SimAccessibility::Element element) : element_(std::move(element)) {}
  const SimAccessibility::Element& element() const { return element_; }

 private:
  SimAccessibility::Element element_;
};

const SimAccessibility::Element* elementOf(const AXUIElementRef& element) {
  const auto* sim = dynamic_cast<const SimElement*>(element.get());
  return sim ? &sim->element() : nullptr;
}

std::string describe(const SimAccessibility::Element& element) {
  if (!element.role) return "an element without a role";
  if (const auto* role = element.role->string()) {
    if (element.id == 0 || element.id >= innerElements) return *role;
    return *role + " " + std::to_string(element.id);
  }
  return "an element whose role is not a text";
}

}  // namespace

class SimAccessibility::Observer final : public AXObserver {
 public:
  struct Registration {
    std::uint64_t element;
    std::string notification;
    void* refcon;
  };

  Observer(ClientId client, std::int32_t pid, std::weak_ptr<SimProcess> process,
           AXObserverCallback call)
      : client_(client),
        pid_(pid),
        process_(std::move(process)),
        callback_(call),
        source_(std::make_shared<SimRunLoopSource>(client)) {}
  ~Observer() override {
    if (source_->isScheduled()) {
      simulatorFault("an accessibility observer of pid " + std::to_string(pid_) +
                     " was released while its run-loop source is in the main run loop; its "
                     "callbacks would reach a reference that may be gone");
    }
  }

  ClientId client() const { return client_; }
  std::int32_t pid() const { return pid_; }
  bool observes(const SimProcess& process) const {
    const auto bound = process_.lock();
    return bound.get() == &process;
  }
  AXObserverCallback callback() const { return callback_; }
  const std::shared_ptr<SimRunLoopSource>& source() const { return source_; }
  std::vector<Registration>& registrations() { return registrations_; }

 private:
  ClientId client_;
  std::int32_t pid_;
  std::weak_ptr<SimProcess> process_;
  AXObserverCallback callback_;
  std::shared_ptr<SimRunLoopSource> source_;
  std::vector<Registration> registrations_;
};

// The service as one client calls it.
class SimAccessibility::ClientView final : public Accessibility {
 public:
  ClientView(SimAccessibility& world, ClientId client) : world_(world), client_(client) {}

  bool isProcessTrusted() const override { return world_.trusted_; }

  bool isProcessTrustedWithOptions(bool prompt) override {
    if (prompt && !world_.trusted_) {
      ++world_.prompts_;
      world_.desktop_.note("accessibility asks the user to trust " + clientLabel());
    }
    return world_.trusted_;
  }

  AXError observerCreate(std::int32_t pid, AXObserverCallback callback,
                         AXObserverRef& observer) override {
    if (pid <= 0 || !callback) return AXErrorCode::illegalArgument;
    if (world_.refuses(pid)) return AXErrorCode::cannotComplete;
    std::weak_ptr<SimProcess> process;
    if (const auto found = world_.desktop_.workspace().process(pid);
        found && !found->isTerminated()) {
      process = found;
    }
    auto made = std::make_shared<Observer>(client_, pid, std::move(process), callback);
    world_.observers_.push_back(made);
    observer = std::move(made);
    return AXErrorCode::success;
  }

  AXUIElementRef createApplication(std::int32_t pid) override {
    return std::make_shared<SimElement>(Element::application(pid));
  }

  AXError observerAddNotification(const AXObserverRef& observer, const AXUIElementRef& element,
                                  std::string_view notification, void* refcon) override {
    auto* sim = dynamic_cast<Observer*>(observer.get());
    const Element* target = elementOf(element);
    if (!sim || !target || notification.empty()) return AXErrorCode::illegalArgument;
    if (!world_.trusted_) return AXErrorCode::apiDisabled;
    if (target->pid != sim->pid()) return AXErrorCode::illegalArgument;
    if (world_.isUnsupported(sim->pid(), notification)) {
      return AXErrorCode::notificationUnsupported;
    }
    auto& registrations = sim->registrations();
    const bool known = std::ranges::any_of(registrations, [&](const auto& registration) {
      return registration.element == target->id && registration.notification == notification;
    });
    if (known) return AXErrorCode::notificationAlreadyRegistered;
    registrations.push_back({target->id, std::string(notification), refcon});
    return AXErrorCode::success;
  }

  RunLoopSourceRef observerGetRunLoopSource(const AXObserverRef& observer) override {
    auto* sim = dynamic_cast<Observer*>(observer.get());
    return sim ? sim->source() : nullptr;
  }

  void addSourceToMainRunLoop(const RunLoopSourceRef& source) override {
    if (auto sim = std::dynamic_pointer_cast<SimRunLoopSource>(source);
        sim && sim->client() == client_) {
      world_.desktop_.runLoop().addSource(sim);
    }
  }

  void removeSourceFromMainRunLoop(const RunLoopSourceRef& source) override {
    if (auto sim = std::dynamic_pointer_cast<SimRunLoopSource>(source)) {
      world_.desktop_.runLoop().removeSource(sim);
    }
  }

  AXError copyAttributeValue(const AXUIElementRef& element, std::string_view attribute,
                             std::optional<plist::Value>& value) override {
    const Element* target = elementOf(element);
    if (!target) return AXErrorCode::illegalArgument;
    if (!world_.trusted_) return AXErrorCode::apiDisabled;
    if (attribute != AXName::roleAttribute) return AXErrorCode::attributeUnsupported;
    if (!target->role) return AXErrorCode::noValue;
    value = target->role;
    return AXErrorCode::success;
  }

 private:
  std::string clientLabel() const {
    const auto* client = world_.desktop_.client(client_);
    return client ? client->process()->label() : "client " + std::to_string(client_);
  }

  SimAccessibility& world_;
  ClientId client_;
};

SimAccessibility::Element SimAccessibility::Element::application(std::int32_t pid) {
  return {pid, 0, plist::Value{std::string(AXName::applicationRole)}};
}

SimAccessibility::Element SimAccessibility::Element::window(std::int32_t pid,
                                                            std::uint32_t number) {
  return {pid, number, plist::Value{std::string(AXName::windowRole)}};
}

SimAccessibility::Element SimAccessibility::Element::webArea(std::int32_t pid,
                                                             std::uint32_t number) {
  return {pid, innerElements + number, plist::Value{std::string(AXName::webAreaRole)}};
}

SimAccessibility::SimAccessibility(SimDesktop& desktop)
    : desktop_(desktop),
      windows_(desktop.windowServer().listen(
          [this](const SimWindowServer::Change& change) { windowChanged(change); })) {}

bool SimAccessibility::isLive(std::int32_t pid) const {
  const auto process = desktop_.workspace().process(pid);
  return process && !process->isTerminated();
}

std::uint32_t SimAccessibility::frontWindow(std::int32_t pid) const {
  for (const auto& window : desktop_.windowServer().windows()) {
    if (window.ownerPID == pid && window.layer == SimWindowServer::normalLayer &&
        window.orderedIn && !window.minimized && !window.desktopElement) {
      return window.number;
    }
  }
  return 0;
}

void SimAccessibility::windowChanged(const SimWindowServer::Change& change) {
  using Kind = SimWindowServer::Change::Kind;
  std::int32_t pid = change.pid;
  if (const auto* window = desktop_.windowServer().window(change.window)) {
    if (window->desktopElement) return;
    pid = window->ownerPID;
  }
  if (pid == 0) return;
  const std::uint32_t front = frontWindow(pid);
  const auto known = frontWindows_.find(pid);
  const bool frontChanged = known == frontWindows_.end() ? front != 0 : known->second != front;
  if (front == 0) {
    frontWindows_.erase(pid);
  } else {
    frontWindows_[pid] = front;
  }
  if (!isLive(pid)) return;
  switch (change.kind) {
    case Kind::opened:
      post(pid, AXName::windowCreated, Element::window(pid, change.window));
      [[fallthrough]];
    case Kind::reordered:
    case Kind::restored:
    case Kind::orderedIn:
      if (frontChanged && front == change.window) windowRaised(pid, front);
      break;
    case Kind::tabChanged:
      tabSwitched(pid, change.window, retitlesWebArea_);
      break;
    case Kind::titleChanged:
      titleChanged(Element::window(pid, change.window));
      break;
    default:
      break;
  }
}

SimAccessibility::~SimAccessibility() = default;

std::unique_ptr<Accessibility> SimAccessibility::accessibilityFor(ClientId client) {
  return std::make_unique<ClientView>(*this, client);
}

void SimAccessibility::setTrusted(bool trusted) {
  if (trusted_ == trusted) return;
  trusted_ = trusted;
  desktop_.note(trusted ? "accessibility trust granted" : "accessibility trust revoked");
}

void SimAccessibility::refuseObservers(std::int32_t pid, bool refuse) {
  if (refuse) {
    refused_.insert(pid);
  } else {
    refused_.erase(pid);
  }
}

void SimAccessibility::setUnsupported(std::int32_t pid, std::string name, bool unsupported) {
  if (unsupported) {
    unsupported_.emplace(pid, std::move(name));
  } else {
    unsupported_.erase({pid, name});
  }
}

bool SimAccessibility::isUnsupported(std::int32_t pid, std::string_view name) const {
  return std::ranges::any_of(
      unsupported_, [&](const auto& entry) { return entry.first == pid && entry.second == name; });
}

std::vector<std::shared_ptr<SimAccessibility::Observer>> SimAccessibility::liveObservers() const {
  std::erase_if(observers_, [](const auto& weak) { return weak.expired(); });
  std::vector<std::shared_ptr<Observer>> live;
  for (const auto& weak : observers_) {
    if (auto observer = weak.lock()) live.push_back(std::move(observer));
  }
  return live;
}

void SimAccessibility::post(std::int32_t pid, std::string_view notification, const Element& element,
                            bool withRefcon) {
  const auto process = desktop_.workspace().process(pid);
  if (!process || process->isTerminated()) {
    throw std::invalid_argument("no live process has pid " + std::to_string(pid));
  }
  desktop_.note("accessibility: " + process->label() + " posts " + std::string(notification) +
                " on " + describe(element) + (withRefcon ? "" : " without its reference"));
  if (!trusted_ && !deliversWhileUntrusted_) return;
  const auto shared = std::make_shared<const SimElement>(element);
  for (const auto& observer : liveObservers()) {
    if (!observer->observes(*process)) continue;
    for (const auto& registration : observer->registrations()) {
      if (registration.notification != notification) continue;
      if (registration.element != 0 && registration.element != element.id) continue;
      std::weak_ptr<Observer> weak = observer;
      void* refcon = withRefcon ? registration.refcon : nullptr;
      desktop_.runLoop().signal(observer->source(),
                                [this, weak, shared, name = std::string(notification), refcon] {
                                  const auto alive = weak.lock();
                                  if (!alive) return;
                                  ++callbacks_;
                                  alive->callback()(alive, shared, name, refcon);
                                });
    }
  }
}

void SimAccessibility::tabSwitched(std::int32_t pid, std::uint32_t window, bool alsoWebArea) {
  post(pid, AXName::titleChanged, Element::window(pid, window));
  if (alsoWebArea) post(pid, AXName::titleChanged, Element::webArea(pid, window));
}

void SimAccessibility::windowCreated(std::int32_t pid, std::uint32_t window) {
  post(pid, AXName::windowCreated, Element::window(pid, window));
  windowRaised(pid, window);
}

void SimAccessibility::windowRaised(std::int32_t pid, std::uint32_t window) {
  post(pid, AXName::focusedWindowChanged, Element::window(pid, window));
  post(pid, AXName::mainWindowChanged, Element::window(pid, window));
}

void SimAccessibility::titleChanged(const Element& element) {
  post(element.pid, AXName::titleChanged, element);
}

std::size_t SimAccessibility::registrations(std::int32_t pid, std::string_view notification) const {
  std::size_t count = 0;
  for (const auto& observer : liveObservers()) {
    if (observer->pid() != pid) continue;
    count += static_cast<std::size_t>(std::ranges::count_if(
        observer->registrations(),
        [&](const auto& registration) { return registration.notification == notification; }));
  }
  return count;
}

std::size_t SimAccessibility::observers(std::int32_t pid) const {
  return static_cast<std::size_t>(std::ranges::count_if(
      liveObservers(), [pid](const auto& observer) { return observer->pid() == pid; }));
}

void SimAccessibility::clientEnding(ClientId client) {
  // The run loop takes the client's sources out when the client ends; the observers go with the
  // process's memory, so nothing is left to reach.
  for (const auto& observer : liveObservers()) {
    if (observer->client() == client) desktop_.runLoop().removeSource(observer->source());
  }
}

}  // namespace palewick
