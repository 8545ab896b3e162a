#pragma once

// The main thread's run loop: work queued to run after a delay and repeating timers, both on
// the awake-time clock (the one that stops while the system sleeps). Work never runs inside
// the call that queues it. Main thread.

#include <functional>
#include <memory>

namespace palewick {

// A repeating timer scheduled on the run loop. The handle owns the schedule: invalidating it
// or destroying the handle stops further ticks, including one already due but not yet run.
class Timer {
 public:
  virtual ~Timer() = default;
  virtual void invalidate() = 0;
  virtual bool isValid() const = 0;
};

// A source of main-thread work that a platform service signals (an accessibility observer's,
// for one). It does nothing until it is added to a run loop, and nothing after it is removed.
class RunLoopSource {
 public:
  virtual ~RunLoopSource() = default;
};
using RunLoopSourceRef = std::shared_ptr<RunLoopSource>;

class RunLoop {
 public:
  using Work = std::function<void()>;
  virtual ~RunLoop() = default;

  // Runs `work` once on the main queue, `seconds` (0 or more) from now.
  virtual void afterDelay(double seconds, Work work) = 0;

  // Ticks every `interval` seconds from now. A tick that runs late runs once, and the next one
  // keeps the original phase: ticks missed while the main thread was busy are not made up.
  virtual std::unique_ptr<Timer> scheduleRepeating(double interval, Work tick) = 0;

  // Runs `work` once off the main thread (a global queue of user-initiated quality of service),
  // where it may block on a system call. It touches no main-thread state: it hands its outcome
  // back with `afterDelay(0, ...)`.
  virtual void background(Work work) = 0;
};

}  // namespace palewick
