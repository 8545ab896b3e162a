#include "PalewickCore/SiteSettings.h"

#include "PalewickCore/RuleError.h"

namespace palewick {

namespace {

bool isValidClockTime(const ClockTime& time) {
  return time.hour >= 0 && time.hour <= 23 && time.minute >= 0 && time.minute <= 59;
}

}  // namespace

SiteSettings SiteSettings::forNewSites() {
  return SiteSettings{std::nullopt, weekdayAll(),
                      GrayTrigger::afterLimit(std::nullopt, defaultOpens, CountPeriod::hour),
                      StayGray::untilLeave()};
}

void SiteSettings::validate() const {
  if (hours && !(isValidClockTime(hours->start) && isValidClockTime(hours->end))) {
    throw RuleError::invalidSettings("Use an hour from 0 to 23 and a minute from 0 to 59.");
  }
  if (trigger.kind == GrayTrigger::Kind::afterLimit) {
    if (!trigger.minutes && !trigger.opens) {
      throw RuleError::invalidSettings("Pick minutes, opens, or both.");
    }
    if (trigger.minutes && *trigger.minutes < 1) {
      throw RuleError::invalidSettings("Minutes need to be at least 1.");
    }
    if (trigger.opens && *trigger.opens < 1) {
      throw RuleError::invalidSettings("Opens need to be at least 1.");
    }
  }
  if (stayGray.kind == StayGray::Kind::forMinutes && stayGray.minutes < 1) {
    throw RuleError::invalidSettings("Minutes need to be at least 1.");
  }
}

}  // namespace palewick
