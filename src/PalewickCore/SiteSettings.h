#pragma once

// When and how one listed site or app turns gray: its weekdays and active hours, its trigger
// and how long it stays gray, with the built-in defaults and the validation whose sentences
// the user sees. A plain value; any thread.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "PalewickCore/ActiveHours.h"
#include "PalewickCore/GrayTrigger.h"
#include "PalewickCore/StayGray.h"
#include "PalewickCore/Weekday.h"
#include "PalewickCore/WeekdaySet.h"

namespace palewick {

struct SiteSettings {
  // No hours, no days, right away, until leave: a rule that never applies.
  SiteSettings() = default;
  SiteSettings(std::optional<ActiveHours> hours_, WeekdaySet days_, GrayTrigger trigger_,
               StayGray stayGray_)
      : hours(hours_), days(std::move(days_)), trigger(trigger_), stayGray(stayGray_) {}
  // Without hours: all day.
  SiteSettings(WeekdaySet days_, GrayTrigger trigger_, StayGray stayGray_)
      : days(std::move(days_)), trigger(trigger_), stayGray(stayGray_) {}

  // Absent: all day.
  std::optional<ActiveHours> hours;
  // May be empty: the rule then never applies.
  WeekdaySet days;
  GrayTrigger trigger;
  StayGray stayGray;

  // No hours, all seven days, after 3 opens per hour, stay gray until leave.
  static SiteSettings forNewSites();
  // The opens limit the rule editor sets when a limit is switched on.
  static constexpr std::int64_t defaultOpens = 3;
  // The minutes the rule editor shows and sets for a minutes limit or stay without a number.
  static constexpr std::int64_t defaultMinutes = 10;

  // Throws RuleError::invalidSettings with the first failing check's sentence.
  void validate() const;

  // The settings worded for people: "Every day, it turns gray after 3 opens in an hour and
  // stays gray until you leave it." Weekday names and clock times follow `calendar`.
  std::string sentence(const Calendar& calendar) const;
  std::string dayPhrase(const Calendar& calendar) const;  // "every day", "weekdays", ...
  std::string triggerPhrase() const;
  std::string stayPhrase() const;  // with its own leading separator

  bool operator==(const SiteSettings&) const = default;
};

}  // namespace palewick
