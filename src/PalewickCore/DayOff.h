#pragma once

// A shared day off of the whole rule set: every listed site and app stays in color on it,
// except what is pinned gray or grayed by window. A plain value; any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "Platform/Uuid.h"

namespace palewick {

struct DayOff {
  DayOff() = default;
  // `year` left out: every year. Callers make a fresh id for a new day off.
  DayOff(Uuid id_, std::string name_, std::int64_t month_, std::int64_t day_,
         std::optional<std::int64_t> year_ = std::nullopt)
      : id(id_), name(std::move(name_)), month(month_), day(day_), year(year_) {}

  Uuid id;
  std::string name;
  std::int64_t month = 1;
  std::int64_t day = 1;
  // The one year in which the day falls; absent: every year.
  std::optional<std::int64_t> year;

  // Throws RuleError::invalidSettings("<name> is not a real date.") when the date does not
  // exist in the Gregorian calendar (29 February is accepted for every year).
  void validate() const;

  bool operator==(const DayOff&) const = default;
};

}  // namespace palewick
