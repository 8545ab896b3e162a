#pragma once

// The simulated desktop's private window-server framework: whether the framework and each of
// its functions are there, one main connection per client, the event callbacks each client
// registers, the windows each connection asks events for, and the events the window server's
// changes cause. The functions handed out are plain C functions (the program calls them through
// the dynamic loader); they reach the bridge constructed last and still alive, and the client
// through the running task; the same bridge tells which copy's code runs
// (Platform/WindowEventSlot.h). Events reach a client as tasks of that client. Main thread.
//
// Simulator's choices, where the platform leaves it open:
// - Which change gives which event: closed 804; moved 806; resized 807 (a resize from the top
//   left corner moves first: 806, then 807); reordered, ordered in, restored and the owner shown
//   808 (the last for each of its windows); minimized, ordered out and the owner hidden 816 (the
//   last for each of its windows). Opening, a Space switch, sending a window to another Space,
//   screen changes and a new tab or title give none. A drag is a series of moves, one event per
//   step; an application's quit closes its windows (804 each), its activation reorders them.
// - A callback registered twice for a number gets each of its events twice.
// - A request replaces the connection's set of windows; an empty request clears it.
// - An event's data is the window number in its first four bytes, in the machine's order, and
//   nothing more; it runs `eventLatency` seconds after the change.
// - Injected events go to every callback registered for their number, requested or not.
// - A window the window server does not know gives 1001 for its bounds; a failing call (a knob)
//   1000; an unknown connection 1000.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Sim/DesktopComponent.h"
#include "Platform/Sim/SimRunLoop.h"
#include "Platform/Sim/SimWindowServer.h"
#include "Platform/WindowServerBridge.h"

namespace palewick {

class SimSkyLight final : public DesktopComponent {
 public:
  using WindowNumber = SimWindowServer::WindowNumber;
  static constexpr double eventLatency = 0;
  static constexpr std::int32_t firstConnection = 0x5a01;

  enum class EventData { windowNumber, none, threeBytes };

  struct Registration {
    ClientId client;
    std::uint32_t event;
    SLSNotifyProc callback;
    void* context;
  };
  struct Request {
    ClientId client;
    std::int32_t connection;
    std::vector<std::uint32_t> windows;
  };

  // Listens to the server's changes; both outlive the bridge.
  SimSkyLight(SimWindowServer& server, SimRunLoop& runLoop);
  SimSkyLight(const SimSkyLight&) = delete;
  SimSkyLight& operator=(const SimSkyLight&) = delete;
  ~SimSkyLight() override;

  // Availability: the framework, and each of its four functions on its own.
  void setFrameworkPresent(bool present) { frameworkPresent_ = present; }
  bool isFrameworkPresent() const { return frameworkPresent_; }
  // Throws std::invalid_argument for a name that is none of the four.
  void setSymbolMissing(std::string_view name, bool missing);
  // The function for `name`, null when it or the framework is missing.
  void* symbol(std::string_view name) const;
  // The bounds call for this window fails with 1000.
  void setBoundsFail(WindowNumber window, bool fails);

  // Reading back.
  std::optional<std::int32_t> connection(ClientId client) const;
  const std::vector<Registration>& registrations() const { return registrations_; }
  // The windows the client's connection last asked for; empty when none.
  std::vector<std::uint32_t> requested(ClientId client) const;
  const std::vector<Request>& requests() const { return requests_; }  // every call, in order
  // Drops the record of the calls so far (one per reading of a copy, kept for tests), so that a
  // long run holds only what the copies asked for; what each asked for last stays.
  void forgetRequests() { std::vector<Request>().swap(requests_); }
  std::uint64_t eventsDelivered() const { return delivered_; }

  // Sends an event as the window server would, with the chosen data.
  void inject(std::uint32_t event, std::uint32_t window, EventData data = EventData::windowNumber);

  void clientEnding(ClientId client) override;

  // What the C functions call, for the running client.
  static SimSkyLight* current();
  std::int32_t mainConnection();
  std::int32_t bounds(std::int32_t connection, std::uint32_t window, SLSRect* into) const;
  std::int32_t registerCallback(SLSNotifyProc callback, std::uint32_t event, void* context);
  std::int32_t request(std::int32_t connection, const std::uint32_t* windows, std::int32_t count);

 private:
  // Turns a change of the window server into its events.
  void windowChanged(const SimWindowServer::Change& change);
  void emit(std::uint32_t event, std::uint32_t window);
  void deliver(ClientId client, std::uint32_t event, std::uint32_t window, EventData data);
  std::optional<ClientId> clientOf(std::int32_t connection) const;

  SimWindowServer& server_;
  SimRunLoop& runLoop_;
  bool frameworkPresent_ = true;
  std::set<std::string, std::less<>> missing_;
  std::set<WindowNumber> failingBounds_;
  std::map<ClientId, std::int32_t> connections_;
  std::int32_t nextConnection_ = firstConnection;
  std::vector<Registration> registrations_;
  std::map<ClientId, std::vector<std::uint32_t>> requested_;
  std::vector<Request> requests_;
  std::uint64_t delivered_ = 0;
  ObserverToken listening_;
};

}  // namespace palewick
