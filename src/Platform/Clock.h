#pragma once

// The one source of the current time. Passed in wherever "now" is needed, so tests and the
// simulator run in virtual time. Main thread.

#include "Platform/Date.h"

namespace palewick {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual Date now() const = 0;
};

// The machine's wall clock.
class SystemClock final : public Clock {
 public:
  Date now() const override;
};

}  // namespace palewick
