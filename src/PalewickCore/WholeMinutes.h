#pragma once

// Seconds as whole minutes for people and limits. Pure; any thread.

#include <cstdint>

namespace palewick {

// Whole minutes of `seconds`, truncated toward zero. Seconds may come back from a saved file
// holding anything, so beyond the 64-bit range the count pins at its edge and not-a-number
// counts as no time at all.
std::int64_t wholeMinutes(double seconds);

}  // namespace palewick
