#include "Platform/Sim/SimSkyLight.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

#include "Platform/FunctionAddress.h"
#include "Platform/WindowEventSlot.h"

namespace palewick {

namespace {

// The live bridges, the last made last.
std::vector<SimSkyLight*>& liveBridges() {
  static std::vector<SimSkyLight*> bridges;
  return bridges;
}

extern "C" {
std::int32_t simMainConnectionID() {
  SimSkyLight* bridge = SimSkyLight::current();
  return bridge == nullptr ? 0 : bridge->mainConnection();
}
std::int32_t simGetWindowBounds(std::int32_t connection, std::uint32_t window, SLSRect* bounds) {
  SimSkyLight* bridge = SimSkyLight::current();
  return bridge == nullptr ? WindowServerBridge::failure
                           : bridge->bounds(connection, window, bounds);
}
std::int32_t simRegisterNotifyProc(SLSNotifyProc callback, std::uint32_t event, void* context) {
  SimSkyLight* bridge = SimSkyLight::current();
  return bridge == nullptr ? WindowServerBridge::failure
                           : bridge->registerCallback(callback, event, context);
}
std::int32_t simRequestNotificationsForWindows(std::int32_t connection,
                                               const std::uint32_t* windows, std::int32_t count) {
  SimSkyLight* bridge = SimSkyLight::current();
  return bridge == nullptr ? WindowServerBridge::failure
                           : bridge->request(connection, windows, count);
}
}

struct Symbol {
  std::string_view name;
  void* address;
};

const std::array<Symbol, 4>& symbols() {
  static const std::array<Symbol, 4> table{{
      {WindowServerBridge::mainConnectionID,
       functionAddress(SLSMainConnectionIDFunction{&simMainConnectionID})},
      {WindowServerBridge::getWindowBounds,
       functionAddress(SLSGetWindowBoundsFunction{&simGetWindowBounds})},
      {WindowServerBridge::registerNotifyProc,
       functionAddress(SLSRegisterNotifyProcFunction{&simRegisterNotifyProc})},
      {WindowServerBridge::requestNotificationsForWindows,
       functionAddress(
           SLSRequestNotificationsForWindowsFunction{&simRequestNotificationsForWindows})},
  }};
  return table;
}

}  // namespace

SimSkyLight::SimSkyLight(SimWindowServer& server, SimRunLoop& runLoop)
    : server_(server), runLoop_(runLoop) {
  liveBridges().push_back(this);
  listening_ =
      server_.listen([this](const SimWindowServer::Change& change) { windowChanged(change); });
  // The copy whose code runs is the client of the running task.
  WindowEventSlot::setCopySource([] {
    const SimSkyLight* bridge = current();
    return std::int64_t{bridge == nullptr ? desktopClient : bridge->runLoop_.currentClient()};
  });
}

SimSkyLight::~SimSkyLight() { std::erase(liveBridges(), this); }

SimSkyLight* SimSkyLight::current() {
  return liveBridges().empty() ? nullptr : liveBridges().back();
}

void SimSkyLight::setSymbolMissing(std::string_view name, bool missing) {
  const auto& table = symbols();
  if (std::none_of(table.begin(), table.end(), [&](const Symbol& s) { return s.name == name; })) {
    throw std::invalid_argument("no window-server function " + std::string(name));
  }
  if (missing) {
    missing_.insert(std::string(name));
  } else if (const auto found = missing_.find(name); found != missing_.end()) {
    missing_.erase(found);
  }
}

void* SimSkyLight::symbol(std::string_view name) const {
  if (!frameworkPresent_ || missing_.contains(name)) return nullptr;
  for (const Symbol& entry : symbols()) {
    if (entry.name == name) return entry.address;
  }
  return nullptr;
}

void SimSkyLight::setBoundsFail(WindowNumber window, bool fails) {
  if (fails) {
    failingBounds_.insert(window);
  } else {
    failingBounds_.erase(window);
  }
}

std::optional<std::int32_t> SimSkyLight::connection(ClientId client) const {
  const auto found = connections_.find(client);
  if (found == connections_.end()) return std::nullopt;
  return found->second;
}

std::optional<ClientId> SimSkyLight::clientOf(std::int32_t connection) const {
  for (const auto& [client, id] : connections_) {
    if (id == connection) return client;
  }
  return std::nullopt;
}

std::vector<std::uint32_t> SimSkyLight::requested(ClientId client) const {
  const auto found = requested_.find(client);
  return found == requested_.end() ? std::vector<std::uint32_t>{} : found->second;
}

std::int32_t SimSkyLight::mainConnection() {
  const ClientId client = runLoop_.currentClient();
  const auto [at, made] = connections_.try_emplace(client, nextConnection_);
  if (made) ++nextConnection_;
  return at->second;
}

std::int32_t SimSkyLight::bounds(std::int32_t connection, std::uint32_t window,
                                 SLSRect* into) const {
  if (!clientOf(connection) || into == nullptr) return WindowServerBridge::failure;
  if (failingBounds_.contains(window)) return WindowServerBridge::failure;
  const SimWindowServer::Window* found = server_.window(window);
  if (found == nullptr) return WindowServerBridge::invalidWindow;
  *into = {found->bounds.origin.x, found->bounds.origin.y, found->bounds.size.width,
           found->bounds.size.height};
  return WindowServerBridge::success;
}

std::int32_t SimSkyLight::registerCallback(SLSNotifyProc callback, std::uint32_t event,
                                           void* context) {
  if (callback == nullptr) return WindowServerBridge::failure;
  registrations_.push_back({runLoop_.currentClient(), event, callback, context});
  return WindowServerBridge::success;
}

std::int32_t SimSkyLight::request(std::int32_t connection, const std::uint32_t* windows,
                                  std::int32_t count) {
  const auto client = clientOf(connection);
  if (!client || count < 0 || (count > 0 && windows == nullptr)) {
    return WindowServerBridge::failure;
  }
  std::vector<std::uint32_t> list(windows, windows + count);
  requests_.push_back({*client, connection, list});
  requested_[*client] = std::move(list);
  return WindowServerBridge::success;
}

void SimSkyLight::windowChanged(const SimWindowServer::Change& change) {
  using Kind = SimWindowServer::Change::Kind;
  auto ownersWindows = [&](std::uint32_t event) {
    for (const WindowNumber window : server_.windowsOf(change.pid)) emit(event, window);
  };
  switch (change.kind) {
    case Kind::closed:
      if (!change.withoutEvent) emit(804, change.window);
      break;
    case Kind::moved:
      emit(806, change.window);
      break;
    case Kind::resized:
      emit(807, change.window);
      break;
    case Kind::reordered:
    case Kind::orderedIn:
    case Kind::restored:
      emit(808, change.window);
      break;
    case Kind::minimized:
    case Kind::orderedOut:
      emit(816, change.window);
      break;
    case Kind::ownerHidden:
      ownersWindows(816);
      break;
    case Kind::ownerShown:
      ownersWindows(808);
      break;
    case Kind::opened:
    case Kind::sentToSpace:
    case Kind::spaceSwitched:
    case Kind::screensChanged:
    case Kind::tabChanged:
    case Kind::titleChanged:
      break;
  }
}

void SimSkyLight::emit(std::uint32_t event, std::uint32_t window) {
  for (const auto& [client, windows] : requested_) {
    if (std::find(windows.begin(), windows.end(), window) == windows.end()) continue;
    deliver(client, event, window, EventData::windowNumber);
  }
}

void SimSkyLight::inject(std::uint32_t event, std::uint32_t window, EventData data) {
  std::set<ClientId> clients;
  for (const Registration& registration : registrations_) {
    if (registration.event == event) clients.insert(registration.client);
  }
  for (const ClientId client : clients) deliver(client, event, window, data);
}

void SimSkyLight::deliver(ClientId client, std::uint32_t event, std::uint32_t window,
                          EventData data) {
  for (const Registration& registration : registrations_) {
    if (registration.client != client || registration.event != event) continue;
    runLoop_.post(client, eventLatency,
                  [this, callback = registration.callback, context = registration.context, event,
                   window, data] {
                    ++delivered_;
                    std::array<unsigned char, sizeof window> bytes{};
                    std::memcpy(bytes.data(), &window, sizeof window);
                    switch (data) {
                      case EventData::windowNumber:
                        callback(event, bytes.data(), std::int64_t{sizeof window}, context);
                        break;
                      case EventData::threeBytes:
                        callback(event, bytes.data(), 3, context);
                        break;
                      case EventData::none:
                        callback(event, nullptr, 0, context);
                        break;
                    }
                  });
  }
}

void SimSkyLight::clientEnding(ClientId client) {
  connections_.erase(client);
  requested_.erase(client);
  std::erase_if(registrations_, [&](const Registration& r) { return r.client == client; });
}

}  // namespace palewick
