#include "PalewickCore/SiteStatus.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

#include "PalewickCore/Plural.h"

namespace palewick {

namespace {

// Appends "4 of 10 minutes": the used count is capped at the limit, and the noun's plural follows
// the limit, so a limit of 1 reads "1 of 1 open" however far it was passed.
void appendUsedOf(std::string& line, std::int64_t used, std::int64_t limit, std::string_view noun) {
  std::array<char, 24> digits{};
  const auto end =
      std::to_chars(digits.data(), digits.data() + digits.size(), std::min(used, limit)).ptr;
  line.append(digits.data(), end);
  line += " of ";
  appendPlural(line, limit, noun);
}

std::string_view periodWord(CountPeriod period) {
  switch (period) {
    case CountPeriod::hour:
      return "this hour";
    case CountPeriod::day:
      return "today";
    case CountPeriod::session:
      return "this browsing session";
  }
  return {};
}

}  // namespace

std::string SiteStatus::text() const {
  switch (state) {
    case State::keptGray:
      return "Kept gray";
    case State::keptInColor:
      return "Kept in color";
    case State::dayOff:
      return "Off today: day off";
    case State::notToday:
      return "Off today";
    case State::outsideHours:
      return "Off now: outside its hours";
    case State::gray:
      return "Gray now";
    case State::color:
      break;
  }
  // A rule that turns gray right away counts nothing, so it has no period.
  if (!period) return "Turns gray when you open it";
  // Built in one buffer: the status menu and the sidebar word every listed rule at each showing.
  std::string line = "In color: ";
  line.reserve(64);
  if (minutesLimit) appendUsedOf(line, minutesUsed, *minutesLimit, "minute");
  if (opensLimit) {
    if (minutesLimit) line += " and ";
    appendUsedOf(line, opensUsed, *opensLimit, "open");
  }
  line += ' ';
  line += periodWord(*period);
  return line;
}

}  // namespace palewick
