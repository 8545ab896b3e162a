#pragma once

// The period in which a limit's minutes and opens are counted. Any thread.

#include <array>
#include <string_view>

#include "PalewickCore/RawValue.h"

namespace palewick {

enum class CountPeriod { hour, day, session };

// In this order: hour, day, session.
inline constexpr std::array<CountPeriod, 3> countPeriodAllCases = {
    CountPeriod::hour, CountPeriod::day, CountPeriod::session};

// The texts of the periods, as the rules file writes them.
inline constexpr std::array<json::Word<CountPeriod>, 3> countPeriodWords = {{
    {"hour", CountPeriod::hour},
    {"day", CountPeriod::day},
    {"session", CountPeriod::session},
}};

// "hour", "day", "session".
std::string_view rawValue(CountPeriod period);

// "in an hour", "in a day", "in one browsing session".
std::string_view phrase(CountPeriod period);

template <>
std::optional<CountPeriod> fromRawValue<CountPeriod>(std::string_view text);

}  // namespace palewick
