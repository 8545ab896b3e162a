#include "PalewickCore/CountPeriod.h"

namespace palewick {

std::string_view rawValue(CountPeriod period) { return rawValueIn(countPeriodWords, period); }

template <>
std::optional<CountPeriod> fromRawValue<CountPeriod>(std::string_view text) {
  return fromRawValueIn(countPeriodWords, text);
}

std::string_view phrase(CountPeriod period) {
  switch (period) {
    case CountPeriod::hour:
      return "in an hour";
    case CountPeriod::day:
      return "in a day";
    case CountPeriod::session:
      return "in one browsing session";
  }
  return {};
}

}  // namespace palewick
