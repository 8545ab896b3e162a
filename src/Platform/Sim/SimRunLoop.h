#pragma once

// The simulated main thread: one queue of due work for every client over the world, ordered by
// due time on the awake clock, then by order of posting. Work runs only when the simulator
// lets time pass (`advance`) or runs what is due (`settle`); before each task the clocks move to
// its due time, so a task sees "now" as the moment it was due. Every task carries the client it
// runs for. Owned by SimDesktop; main thread.
//
// Simulator's choices: a blocking platform call freezes the main thread while the clocks move
// on (`block`); what fell due meanwhile then runs by due time, then posting order, and a late
// repeating timer fires once and keeps its phase. A task queued for a client that has ended
// never runs. A run-loop source delivers each signal as a task of its client, and only while it
// is in that client's main run loop: a signal queued before the source was removed is dropped.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/RunLoop.h"
#include "Platform/Sim/SimClocks.h"
#include "Platform/Sim/SimTranscript.h"

namespace palewick {

// A run-loop source of one client, made by the platform service that signals it.
class SimRunLoopSource final : public RunLoopSource {
 public:
  explicit SimRunLoopSource(ClientId client) : client_(client) {}
  ClientId client() const { return client_; }
  // In its client's main run loop (default mode).
  bool isScheduled() const { return scheduled_; }

 private:
  friend class SimRunLoop;
  ClientId client_;
  bool scheduled_ = false;
  std::uint64_t additions_ = 0;  // tells a signal made before a removal from one made after
};

class SimRunLoop {
 public:
  explicit SimRunLoop(SimClocks& clocks) : clocks_(clocks) {}
  SimRunLoop(const SimRunLoop&) = delete;
  SimRunLoop& operator=(const SimRunLoop&) = delete;
  ~SimRunLoop();

  void post(ClientId client, double delay, RunLoop::Work work);
  std::unique_ptr<Timer> scheduleRepeating(ClientId client, double interval, RunLoop::Work tick);

  // Background work of the client: it runs as a task of its own, due now, off the main thread
  // (`inBackground()`). A blocking system call inside it calls `waitInBackground(reason)`, which
  // leaves the work; `wake(reason)` runs each work left that way again from its beginning, so
  // the blocking call then returns its answer. Background work therefore does nothing before
  // its blocking call that it could not do twice.
  void background(ClientId client, RunLoop::Work work);
  bool inBackground() const { return inBackground_; }
  // Outside background work a blocking call is a fault of the caller: throws std::logic_error.
  [[noreturn]] void waitInBackground(std::string reason);
  // The number of works woken.
  std::size_t wake(std::string_view reason);
  // Background works of the client blocked now.
  std::size_t waitingCount(ClientId client) const;

  // The client's own view: everything it queues is tagged with it.
  std::unique_ptr<RunLoop> loopFor(ClientId client);

  // Lets `seconds` of awake time pass, running everything that falls due on the way (also work
  // queued by that work), in order. The clocks move to each task's due time before it is taken
  // from the queue; a paced move that stops short (SimClocks::setPacer) has the queue looked at
  // again, so work queued meanwhile runs in its place.
  void advance(double seconds);
  // Runs what is due now, including work it queues without delay; time stands still.
  void settle();
  // Called from inside a task for a synchronous platform call: the clocks move on by `seconds`
  // while nothing runs. Outside a task it only moves the clocks.
  void block(double seconds) { clocks_.advance(seconds); }

  bool isRunning() const { return depth_ > 0; }
  // The client of the running task; `desktopClient` between tasks.
  ClientId currentClient() const { return current_; }

  // Adds the source to its client's main run loop, which holds it until it is removed; adding
  // it twice, or removing one that is not there, does nothing. An ended client's loop takes none.
  void addSource(const std::shared_ptr<SimRunLoopSource>& source);
  void removeSource(const std::shared_ptr<SimRunLoopSource>& source);
  // Queues `work` as a task of the source's client, due now; it runs only if the source is still
  // in the run loop by then. False, queuing nothing, when the source is not there now.
  bool signal(const std::shared_ptr<SimRunLoopSource>& source, RunLoop::Work work);
  std::size_t sourceCount(ClientId client) const;

  // Drops the client's queued work, stops its timers and removes its sources.
  void endClient(ClientId client);

  // The intervals of the client's live repeating timers, in order of scheduling.
  std::vector<double> liveTimers(ClientId client) const;
  std::size_t pendingCount() const { return queue_.size(); }
  // The uptime the earliest queued work is due at (perhaps a timer invalidated since); none
  // when nothing is queued.
  std::optional<double> nextDue() const {
    if (queue_.empty()) return std::nullopt;
    return queue_.front().due;
  }
  std::uint64_t tasksRun() const { return tasksRun_; }

 private:
  struct TimerState;
  class TimerHandle;
  struct Entry {
    double due;
    std::uint64_t sequence;
    ClientId client;
    RunLoop::Work work;
    std::shared_ptr<TimerState> timer;
  };
  struct Waiting {
    std::string reason;
  };
  struct Parked {
    std::string reason;
    ClientId client;
    RunLoop::Work work;
  };
  void push(Entry entry);
  // Runs the first task due at or before `limit`; false when there is none.
  bool runNext(double limit);
  void run(Entry& entry);

  SimClocks& clocks_;
  std::vector<Entry> queue_;  // a heap, earliest first
  std::vector<Parked> parked_;
  bool inBackground_ = false;
  std::vector<std::weak_ptr<TimerState>> timers_;
  std::vector<std::shared_ptr<SimRunLoopSource>> sources_;
  std::vector<ClientId> ended_;
  std::uint64_t nextSequence_ = 0;
  std::uint64_t tasksRun_ = 0;
  int depth_ = 0;
  ClientId current_ = desktopClient;
};

}  // namespace palewick
