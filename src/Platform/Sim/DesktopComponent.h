#pragma once

// A part of the simulated desktop added to SimDesktop beside its core (clocks, run loop,
// workspace, notification centers): the window server, browsers, accessibility, and so on.
// The desktop tells every component, in the order they were added, about each process action at
// the moment the platform changes what that component models: after the workspace's own state
// is ready and before the workspace posts the action's notification. A component's reactions
// (closing windows, posting its own events) therefore come before that notification. Main
// thread.

#include "Platform/Sim/SimProcess.h"
#include "Platform/Sim/SimTranscript.h"

namespace palewick {

class SimClient;

class DesktopComponent {
 public:
  virtual ~DesktopComponent() = default;

  // Listed, not yet announced.
  virtual void processLaunched(SimProcess&) {}
  // About to become frontmost (not yet announced).
  virtual void processActivating(SimProcess&) {}
  // About to be marked hidden and announced.
  virtual void processHiding(SimProcess&) {}
  // About to be shown again and announced.
  virtual void processUnhiding(SimProcess&) {}
  // Quitting: still live; next it is marked terminated and announced.
  virtual void processQuitting(SimProcess&) {}
  // No longer listed (a while after quitting).
  virtual void processUnlisted(SimProcess&) {}

  // A copy of the application joined the world; its services are ready.
  virtual void clientAdded(SimClient&) {}
  // A copy is ending: its queued work and observers are about to be dropped.
  virtual void clientEnding(ClientId) {}
};

}  // namespace palewick
