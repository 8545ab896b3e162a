#include "PalewickCore/CountPeriod.h"

namespace palewick {

std::string_view rawValue(CountPeriod period) { return rawValueIn(countPeriodWords, period); }

template <>
std::optional<CountPeriod> fromRawValue<CountPeriod>(std::string_view text) {
  return fromRawValueIn(countPeriodWords, text);
}

}  // namespace palewick
