#pragma once

// A clock that only moves when a test or the simulator moves it.

#include "Platform/Clock.h"

namespace palewick {

class ManualClock final : public Clock {
 public:
  explicit ManualClock(Date start = Date(0)) : now_(start) {}

  Date now() const override { return now_; }
  void set(Date date) { now_ = date; }
  void advance(double seconds);

 private:
  Date now_;
};

}  // namespace palewick
