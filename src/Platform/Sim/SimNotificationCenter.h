#pragma once

// One notification center of the simulated world (the workspace's or the distributed one),
// shared by every client. A post queues one run-loop task per observer registered at that
// moment, tagged with the observer's client and due at once, in order of registration. Each post
// is noted in the transcript. Owned by SimDesktop; main thread.
//
// Simulator's choice: a delivery already queued when its observer is removed is dropped.

#include <memory>
#include <string>
#include <vector>

#include "Platform/Notifications.h"
#include "Platform/Sim/SimClocks.h"
#include "Platform/Sim/SimRunLoop.h"
#include "Platform/Sim/SimTranscript.h"

namespace palewick {

class SimNotificationCenter {
 public:
  SimNotificationCenter(std::string label, SimClocks& clocks, SimRunLoop& loop,
                        SimTranscript& transcript);
  SimNotificationCenter(const SimNotificationCenter&) = delete;
  SimNotificationCenter& operator=(const SimNotificationCenter&) = delete;

  ObserverToken addObserver(ClientId client, std::string_view name,
                            NotificationCenter::Handler handler);
  void post(Notification notification);

  // The client's own view: its observers are tagged with it.
  std::unique_ptr<NotificationCenter> centerFor(ClientId client);

  // Removes the client's observers.
  void endClient(ClientId client);
  std::size_t observerCount(ClientId client) const;

 private:
  struct Observer {
    ClientId client;
    std::string name;
    NotificationCenter::Handler handler;
    bool active = true;
  };
  using Observers = std::vector<std::shared_ptr<Observer>>;

  std::string label_;
  SimClocks& clocks_;
  SimRunLoop& loop_;
  SimTranscript& transcript_;
  std::shared_ptr<Observers> observers_ = std::make_shared<Observers>();
};

}  // namespace palewick
