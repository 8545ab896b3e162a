#pragma once

// The one process-wide slot of the application: where the window server's event callback finds
// whom to tell. The callback is a plain C function registered with a null context, so nothing
// of ours comes back with an event; this slot holds the handler of the copy's running gray
// controller, weakly (an event after the handler is gone reaches nobody). On the platform a
// process is one copy of the application. The simulated desktop runs several copies in one
// process and tells, through `setCopySource`, which copy the running code belongs to, so the
// slot keeps one handler per copy. Main thread.

#include <cstdint>
#include <functional>
#include <memory>

namespace palewick {

class WindowEventHandler {
 public:
  virtual ~WindowEventHandler() = default;
  virtual void handle(std::uint32_t event, std::int64_t window) = 0;
};

class WindowEventSlot {
 public:
  // Holds `handler` (weakly) for the running copy.
  static void set(std::weak_ptr<WindowEventHandler> handler);
  // The running copy's handler, null when none or gone.
  static std::shared_ptr<WindowEventHandler> get();

  // The copy the running code belongs to: 0 unless a source is set.
  static std::int64_t currentCopy();
  // Replaces the source and returns the one it replaces; empty for none.
  static std::function<std::int64_t()> setCopySource(std::function<std::int64_t()> source);
};

}  // namespace palewick
