#include "PalewickCore/CountPeriod.h"

namespace palewick {

std::string_view rawValue(CountPeriod period) {
  switch (period) {
    case CountPeriod::hour:
      return "hour";
    case CountPeriod::day:
      return "day";
    case CountPeriod::session:
      return "session";
  }
  return {};
}

template <>
std::optional<CountPeriod> fromRawValue<CountPeriod>(std::string_view text) {
  for (CountPeriod period : countPeriodAllCases) {
    if (rawValue(period) == text) return period;
  }
  return std::nullopt;
}

}  // namespace palewick
