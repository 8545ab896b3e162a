#include "Platform/Sim/RealTimePacer.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

namespace palewick {

namespace {

// The longest wait between two looks at the person's keys.
constexpr double longestWait = 0.5;

}  // namespace

double RealTimePacer::realSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

RealTimePacer::RealTimePacer(SimDesktop& desktop) : desktop_(desktop) { restart(); }

RealTimePacer::~RealTimePacer() { holdClocks(false); }

void RealTimePacer::setPace(double factor) {
  restart();
  pace_ = std::clamp(factor, slowestPace, fastestPace);
}

void RealTimePacer::holdClocks(bool on) {
  if (on == holds_) return;
  holds_ = on;
  if (on) {
    desktop_.clocks().setPacer([this](double awake) { return paced(awake); });
  } else {
    desktop_.clocks().setPacer(nullptr);
  }
}

void RealTimePacer::restart() {
  realAnchor_ = realSeconds();
  awakeAnchor_ = desktop_.clocks().awake();
}

double RealTimePacer::realFor(double awake) const {
  return realAnchor_ + (awake - awakeAnchor_) / pace_;
}

double RealTimePacer::awakeFor(double real) const {
  return awakeAnchor_ + (real - realAnchor_) * pace_;
}

void RealTimePacer::catchUp() {
  const double now = desktop_.clocks().awake();
  if (realFor(now) > realSeconds() + 0.5) restart();
  const double target = awakeFor(realSeconds());
  const bool saved = std::exchange(moving_, true);
  if (target > now) {
    desktop_.advance(target - now);
  } else {
    desktop_.settle();
  }
  moving_ = saved;
}

double RealTimePacer::paced(double awake) {
  if (moving_ || (person_ && !person_->isThere())) return awake;
  struct Guard {
    bool& flag;
    ~Guard() { flag = false; }
  } guard{moving_};
  moving_ = true;
  auto& clocks = desktop_.clocks();
  const double from = clocks.awake();
  const double lag = realSeconds() - realFor(from);
  if (lag > 1 || lag < -0.5) restart();
  for (;;) {
    if (person_ && person_->hasKeys()) {
      person_->carryOutKeys();
      return clocks.awake();
    }
    const double wait = realFor(awake) - realSeconds();
    if (wait <= 0.001) return awake;
    if (!person_) {
      std::this_thread::sleep_for(std::chrono::duration<double>(wait));
      continue;
    }
    if (!person_->waitForKeys(std::min(wait, longestWait))) {
      if (!person_->isThere()) return awake;
      continue;
    }
    // The keys came now: the world moves to this moment, then they are carried out.
    clocks.runUntil(std::clamp(awakeFor(realSeconds()), from, awake));
    person_->carryOutKeys();
    return clocks.awake();
  }
}

}  // namespace palewick
