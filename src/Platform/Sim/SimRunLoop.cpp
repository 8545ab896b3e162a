#include "Platform/Sim/SimRunLoop.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace palewick {

struct SimRunLoop::TimerState {
  ClientId client;
  double interval;
  double origin;       // awake time when scheduled; tick n is due at origin + n * interval
  std::uint64_t next;  // index of the next tick
  RunLoop::Work tick;
  bool valid = true;

  double due(std::uint64_t index) const { return origin + static_cast<double>(index) * interval; }
};

namespace {

bool later(const auto& a, const auto& b) {
  if (a.due != b.due) return a.due > b.due;
  return a.sequence > b.sequence;
}

class ClientRunLoop final : public RunLoop {
 public:
  ClientRunLoop(SimRunLoop& loop, ClientId client) : loop_(loop), client_(client) {}
  void afterDelay(double seconds, Work work) override {
    loop_.post(client_, seconds, std::move(work));
  }
  std::unique_ptr<Timer> scheduleRepeating(double interval, Work tick) override {
    return loop_.scheduleRepeating(client_, interval, std::move(tick));
  }
  void background(Work work) override { loop_.background(client_, std::move(work)); }

 private:
  SimRunLoop& loop_;
  ClientId client_;
};

}  // namespace

class SimRunLoop::TimerHandle final : public Timer {
 public:
  explicit TimerHandle(std::shared_ptr<TimerState> state) : state_(std::move(state)) {}
  ~TimerHandle() override { invalidate(); }
  void invalidate() override {
    state_->valid = false;
    state_->tick = nullptr;  // lets go of what the tick holds
  }
  bool isValid() const override { return state_->valid; }

 private:
  std::shared_ptr<TimerState> state_;
};

void SimRunLoop::push(Entry entry) {
  entry.sequence = nextSequence_++;
  queue_.push_back(std::move(entry));
  std::push_heap(queue_.begin(), queue_.end(),
                 [](const Entry& a, const Entry& b) { return later(a, b); });
}

void SimRunLoop::post(ClientId client, double delay, RunLoop::Work work) {
  if (std::ranges::find(ended_, client) != ended_.end()) return;
  push({clocks_.awake() + std::max(delay, 0.0), 0, client, std::move(work), nullptr});
}

void SimRunLoop::background(ClientId client, RunLoop::Work work) {
  post(client, 0, [this, client, work = std::move(work)] {
    struct Flag {
      bool& flag;
      bool saved;
      ~Flag() { flag = saved; }
    } flag{inBackground_, inBackground_};
    inBackground_ = true;
    try {
      work();
    } catch (const Waiting& waiting) {
      parked_.push_back({waiting.reason, client, work});
    }
  });
}

void SimRunLoop::waitInBackground(std::string reason) {
  if (!inBackground_) throw std::logic_error("a main-thread call would block: " + reason);
  throw Waiting{std::move(reason)};
}

std::size_t SimRunLoop::wake(std::string_view reason) {
  std::vector<Parked> woken;
  std::erase_if(parked_, [&](Parked& parked) {
    if (parked.reason != reason) return false;
    woken.push_back(std::move(parked));
    return true;
  });
  for (auto& parked : woken) background(parked.client, std::move(parked.work));
  return woken.size();
}

std::size_t SimRunLoop::waitingCount(ClientId client) const {
  return static_cast<std::size_t>(std::ranges::count_if(
      parked_, [client](const Parked& parked) { return parked.client == client; }));
}

std::unique_ptr<Timer> SimRunLoop::scheduleRepeating(ClientId client, double interval,
                                                     RunLoop::Work tick) {
  if (!(interval > 0)) throw std::invalid_argument("a repeating timer needs a positive interval");
  auto state = std::make_shared<TimerState>(
      TimerState{client, interval, clocks_.awake(), 1, std::move(tick)});
  if (std::ranges::find(ended_, client) != ended_.end()) {
    state->valid = false;
  } else {
    std::erase_if(timers_, [](const auto& timer) {
      const auto alive = timer.lock();
      return !alive || !alive->valid;
    });
    timers_.push_back(state);
    push({state->due(1), 0, client, nullptr, state});
  }
  return std::make_unique<TimerHandle>(std::move(state));
}

std::unique_ptr<RunLoop> SimRunLoop::loopFor(ClientId client) {
  return std::make_unique<ClientRunLoop>(*this, client);
}

bool SimRunLoop::runNext(double limit) {
  const auto order = [](const Entry& a, const Entry& b) { return later(a, b); };
  while (!queue_.empty() && queue_.front().due <= limit) {
    if (queue_.front().timer && !queue_.front().timer->valid) {
      std::pop_heap(queue_.begin(), queue_.end(), order);
      queue_.pop_back();
      continue;
    }
    // The clocks move to the task's due time first (overdue work leaves them where they are);
    // a paced move may stop short, after which the queue is looked at again.
    if (queue_.front().due > clocks_.awake()) {
      clocks_.moveToward(queue_.front().due);
      continue;
    }
    std::pop_heap(queue_.begin(), queue_.end(), order);
    Entry entry = std::move(queue_.back());
    queue_.pop_back();
    run(entry);
    return true;
  }
  return false;
}

void SimRunLoop::run(Entry& entry) {
  struct Scope {
    SimRunLoop& loop;
    ClientId saved;
    ~Scope() {
      loop.current_ = saved;
      --loop.depth_;
    }
  } scope{*this, current_};
  ++depth_;
  current_ = entry.client;
  ++tasksRun_;
  if (!entry.timer) {
    entry.work();
    return;
  }
  auto& timer = *entry.timer;
  const std::uint64_t fired = timer.next;
  // Copied, so that a tick which invalidates its own timer finishes safely.
  const RunLoop::Work tick = timer.tick;
  if (tick) tick();
  if (!timer.valid) return;
  // The next tick keeps the phase: the first one after now, however late this one was.
  const double elapsed = clocks_.awake() - timer.origin;
  std::uint64_t next =
      std::max(fired + 1, static_cast<std::uint64_t>(std::floor(elapsed / timer.interval)) + 1);
  while (timer.due(next) <= clocks_.awake()) ++next;
  timer.next = next;
  push({timer.due(next), 0, timer.client, nullptr, entry.timer});
}

void SimRunLoop::advance(double seconds) {
  const double target = clocks_.awake() + std::max(seconds, 0.0);
  for (;;) {
    while (runNext(std::max(target, clocks_.awake()))) {
    }
    if (clocks_.awake() >= target) break;
    clocks_.moveToward(target);
  }
}

void SimRunLoop::settle() {
  while (runNext(clocks_.awake())) {
  }
}

SimRunLoop::~SimRunLoop() {
  for (const auto& source : sources_) source->scheduled_ = false;
}

void SimRunLoop::addSource(const std::shared_ptr<SimRunLoopSource>& source) {
  if (!source || source->scheduled_) return;
  if (std::ranges::find(ended_, source->client()) != ended_.end()) return;
  source->scheduled_ = true;
  ++source->additions_;
  sources_.push_back(source);
}

void SimRunLoop::removeSource(const std::shared_ptr<SimRunLoopSource>& source) {
  if (!source || !source->scheduled_) return;
  source->scheduled_ = false;
  std::erase(sources_, source);
}

bool SimRunLoop::signal(const std::shared_ptr<SimRunLoopSource>& source, RunLoop::Work work) {
  if (!source || !source->scheduled_) return false;
  std::weak_ptr<SimRunLoopSource> weak = source;
  post(source->client(), 0, [weak, addition = source->additions_, work = std::move(work)] {
    const auto alive = weak.lock();
    if (alive && alive->scheduled_ && alive->additions_ == addition) work();
  });
  return true;
}

std::size_t SimRunLoop::sourceCount(ClientId client) const {
  return static_cast<std::size_t>(std::ranges::count_if(
      sources_, [client](const auto& source) { return source->client() == client; }));
}

void SimRunLoop::endClient(ClientId client) {
  if (client == desktopClient) return;
  std::erase_if(sources_, [client](const auto& source) {
    if (source->client() != client) return false;
    source->scheduled_ = false;
    return true;
  });
  if (std::ranges::find(ended_, client) == ended_.end()) ended_.push_back(client);
  std::erase_if(parked_, [client](const Parked& parked) { return parked.client == client; });
  std::erase_if(queue_, [client](const Entry& entry) { return entry.client == client; });
  std::make_heap(queue_.begin(), queue_.end(),
                 [](const Entry& a, const Entry& b) { return later(a, b); });
  for (const auto& weak : timers_) {
    if (const auto timer = weak.lock(); timer && timer->client == client) {
      timer->valid = false;
      timer->tick = nullptr;
    }
  }
}

std::vector<double> SimRunLoop::liveTimers(ClientId client) const {
  std::vector<double> intervals;
  for (const auto& weak : timers_) {
    if (const auto timer = weak.lock(); timer && timer->valid && timer->client == client) {
      intervals.push_back(timer->interval);
    }
  }
  return intervals;
}

}  // namespace palewick
