#pragma once

// A half-open span of time [start, end): a local day, a stretch on screen. A plain value; any
// thread.

#include "Platform/Date.h"

namespace palewick {

struct DateInterval {
  Date start;
  Date end;
  double duration() const { return end - start; }
  bool operator==(const DateInterval&) const = default;
};

}  // namespace palewick
