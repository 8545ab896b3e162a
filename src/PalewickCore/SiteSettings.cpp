#include "PalewickCore/SiteSettings.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <string>
#include <vector>

#include "PalewickCore/Plural.h"
#include "PalewickCore/RuleError.h"

namespace palewick {

namespace {

bool isValidClockTime(const ClockTime& time) {
  return time.hour >= 0 && time.hour <= 23 && time.minute >= 0 && time.minute <= 59;
}

// The first character raised to upper case, the rest as it is: a list of days in a locale that
// writes weekday names in lower case only gets its first name capitalised.
std::string withFirstRaised(const std::string& text) {
  if (text.empty()) return text;
  const icu::UnicodeString whole = icu::UnicodeString::fromUTF8(text);
  const int32_t firstLength = U16_LENGTH(whole.char32At(0));
  icu::UnicodeString first(whole, 0, firstLength);
  first.toUpper(icu::Locale::getRoot());
  std::string result;
  first.toUTF8String(result);
  icu::UnicodeString(whole, firstLength).toUTF8String(result);
  return result;
}

// The calendar's full name of the day; a calendar without a full list gives the English name.
std::string dayName(Weekday day, const std::vector<std::string>& names) {
  if (std::string name = nameIn(names, day); !name.empty()) return name;
  return withFirstRaised(std::string(rawValue(day)));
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

// The wording for people: every word is a fixed English fragment; only weekday names and clock
// times come from the calendar.

std::string SiteSettings::dayPhrase(const Calendar& calendar) const {
  const WeekdaySet workdays = {Weekday::monday, Weekday::tuesday, Weekday::wednesday,
                               Weekday::thursday, Weekday::friday};
  const WeekdaySet weekend = {Weekday::saturday, Weekday::sunday};
  if (days.size() == weekdayAllCases.size()) return "every day";
  if (days == workdays) return "weekdays";
  if (days == weekend) return "weekends";
  if (days.empty()) return "no days";
  const auto names = calendar.weekdayNames();
  if (days.size() == weekdayAllCases.size() - 1) {
    for (Weekday day : weekdayAllCases) {
      if (!days.contains(day)) return "every day except " + dayName(day, names);
    }
  }
  // Monday first whatever the calendar's first weekday, and no "and" before the last name.
  std::string text;
  for (Weekday day : weekdayAllCases) {
    if (!days.contains(day)) continue;
    if (!text.empty()) text += ", ";
    text += dayName(day, names);
  }
  return text;
}

std::string SiteSettings::triggerPhrase() const {
  if (trigger.kind == GrayTrigger::Kind::rightAway) return "turns gray as soon as you open it";
  std::string limits;
  if (trigger.minutes) limits = plural(*trigger.minutes, "minute");
  if (trigger.opens) {
    if (!limits.empty()) limits += " or ";
    limits += plural(*trigger.opens, "open");
  }
  return "turns gray after " + limits + " " + std::string(phrase(trigger.per));
}

std::string SiteSettings::stayPhrase() const {
  switch (stayGray.kind) {
    case StayGray::Kind::untilLeave:
      return " and stays gray until you leave it";
    case StayGray::Kind::forMinutes:
      return ", stays gray for " + plural(stayGray.minutes, "minute") +
             ", then color for the rest of that visit";
    case StayGray::Kind::untilChromeQuits:
      return " and stays gray until you quit your browsers";
  }
  return {};
}

std::string SiteSettings::sentence(const Calendar& calendar) const {
  std::string text = withFirstRaised(dayPhrase(calendar));
  if (hours) {
    text += " from " + hours->start.formatted(calendar) + " to " + hours->end.formatted(calendar);
  }
  text += ", it " + triggerPhrase() + stayPhrase() + ".";
  return text;
}

}  // namespace palewick
