#pragma once

// Readable test failures for usage totals; found by argument lookup in the history's namespace.

#include <ostream>

#include "PalewickCore/UsageHistory.h"

namespace palewick {

inline void PrintTo(const UsageHistory::Totals& t, std::ostream* out) {
  *out << "{seconds " << t.seconds << ", graySeconds " << t.graySeconds << ", visits " << t.visits
       << ", grayLeft " << t.grayLeft << ", grayStayed " << t.grayStayed << "}";
}

}  // namespace palewick
