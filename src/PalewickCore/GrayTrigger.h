#pragma once

// What turns a listed site gray while its rule applies: at once, or once a limit of minutes on
// screen and/or opens within a count period has been passed. A plain value; any thread.

#include <cstdint>
#include <optional>

#include "PalewickCore/CountPeriod.h"

namespace palewick {

struct GrayTrigger {
  enum class Kind { rightAway, afterLimit };

  Kind kind = Kind::rightAway;
  // The payload of `afterLimit`; ignored (and not compared) for `rightAway`.
  std::optional<std::int64_t> minutes;
  std::optional<std::int64_t> opens;
  CountPeriod per = CountPeriod::hour;

  static GrayTrigger rightAway() { return {}; }
  static GrayTrigger afterLimit(std::optional<std::int64_t> minutes,
                                std::optional<std::int64_t> opens, CountPeriod per) {
    return {Kind::afterLimit, minutes, opens, per};
  }

  bool isAfterLimit() const { return kind == Kind::afterLimit; }

  bool operator==(const GrayTrigger& other) const;
};

}  // namespace palewick
