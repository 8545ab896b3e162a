#pragma once

// Conversion from the fixed texts of the rules' enumerations (count periods, pins, weekdays) to
// their cases. Each enumeration's header declares its specialization and a `rawValue` overload
// for the way back. Pure functions; any thread.

#include <optional>
#include <string_view>

namespace palewick {

// The case whose text is exactly `text` (case-sensitive); absent for every other text.
template <typename Enumeration>
std::optional<Enumeration> fromRawValue(std::string_view text);

}  // namespace palewick
