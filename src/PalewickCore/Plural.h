#pragma once

// A count with its noun for people: "1 open", "3 opens", "0 minutes". Pure; any thread.

#include <cstdint>
#include <string>
#include <string_view>

namespace palewick {

// N + " " + noun, the noun with "s" unless N is exactly 1.
std::string plural(std::int64_t count, std::string_view noun);
// The same appended to `text`.
void appendPlural(std::string& text, std::int64_t count, std::string_view noun);

}  // namespace palewick
