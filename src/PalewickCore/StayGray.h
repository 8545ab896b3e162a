#pragma once

// How long a site stays gray once it has turned gray: until its windows are gone, for a number
// of minutes, or until the browsing session ends. A plain value; any thread.

#include <cstdint>

namespace palewick {

struct StayGray {
  enum class Kind { untilLeave, forMinutes, untilChromeQuits };

  Kind kind = Kind::untilLeave;
  // The payload of `forMinutes`; ignored (and not compared) for the other cases.
  std::int64_t minutes = 0;

  static StayGray untilLeave() { return {}; }
  static StayGray forMinutes(std::int64_t minutes) { return {Kind::forMinutes, minutes}; }
  static StayGray untilChromeQuits() { return {Kind::untilChromeQuits, 0}; }

  bool operator==(const StayGray& other) const;
};

}  // namespace palewick
