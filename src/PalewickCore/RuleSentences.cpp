// The wording of a rule for people: one sentence for a set of settings, and for a listed rule
// that sentence with remarks on its pin and on today. Every word is a fixed English fragment;
// only weekday names and clock times come from the calendar.

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>

#include "PalewickCore/ClockTime.h"
#include "PalewickCore/CountPeriod.h"
#include "PalewickCore/RuleSet.h"
#include "PalewickCore/SiteRule.h"
#include "PalewickCore/SiteSettings.h"
#include "PalewickCore/Weekday.h"

namespace palewick {

namespace {

// N + " " + noun, the noun with "s" unless N is exactly 1.
std::string counted(std::int64_t count, std::string_view noun) {
  std::string text = std::to_string(count);
  text += ' ';
  text += noun;
  if (count != 1) text += 's';
  return text;
}

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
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

// The calendar's full name of the day. The list begins with Sunday, so the index is the
// weekday number less one; a calendar without a full list gives the English name.
std::string dayName(Weekday day, const std::vector<std::string>& names) {
  const auto index = static_cast<std::size_t>(calendarWeekdayNumber(day) - 1);
  if (index < names.size()) return names[index];
  return withFirstRaised(std::string(rawValue(day)));
}

// Every hour and minute exists on this day in every time zone: no zone changed its clocks in
// the first days of 2001, so the time read back is the clock time's own.
constexpr Date clockTimeCarrier = Date(12 * 3600.0);  // 2001-01-01 12:00 UTC

}  // namespace

std::string_view phrase(CountPeriod period) {
  switch (period) {
    case CountPeriod::hour:
      return "in an hour";
    case CountPeriod::day:
      return "in a day";
    case CountPeriod::session:
      return "in one browsing session";
  }
  return {};
}

std::string ClockTime::formatted(const Calendar& calendar) const {
  constexpr std::int64_t intMax = std::numeric_limits<int>::max();
  constexpr std::int64_t intMin = std::numeric_limits<int>::min();
  std::optional<Date> date;
  if (hour >= intMin && hour <= intMax && minute >= intMin && minute <= intMax) {
    date = calendar.date(static_cast<int>(hour), static_cast<int>(minute), clockTimeCarrier);
  }
  std::string text;
  if (date) text = calendar.shortTimeText(*date);
  if (text.empty()) {
    // A time the calendar cannot place is written with its own numbers.
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%02lld:%02lld", static_cast<long long>(hour),
                  static_cast<long long>(minute));
    return buffer;
  }
  replaceAll(text, "\u202F", " ");
  replaceAll(text, "\u00A0", " ");
  return text;
}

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
  if (trigger.minutes) limits = counted(*trigger.minutes, "minute");
  if (trigger.opens) {
    if (!limits.empty()) limits += " or ";
    limits += counted(*trigger.opens, "open");
  }
  return "turns gray after " + limits + " " + std::string(phrase(trigger.per));
}

std::string SiteSettings::stayPhrase() const {
  switch (stayGray.kind) {
    case StayGray::Kind::untilLeave:
      return " and stays gray until you leave it";
    case StayGray::Kind::forMinutes:
      return ", stays gray for " + counted(stayGray.minutes, "minute") +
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

std::string RuleSet::summary(const SiteRule& rule, Date now, const Calendar& calendar) const {
  const SiteSettings settings = effectiveSettings(rule);
  std::string text = settings.sentence(calendar);
  switch (rule.pin) {
    case SitePin::followSettings:
      break;
    case SitePin::grayThisSite:
      text += " Keep gray is on.";
      break;
    case SitePin::showInColor:
      text += " Keep in color is on.";
      break;
  }
  // Active hours play no part: a rule outside its hours today is still on today.
  const auto today = weekdayFrom(now, calendar);
  if (isSharedDayOff(now, calendar) || !today || !settings.days.contains(*today)) {
    text += " Off today.";
  }
  return text;
}

}  // namespace palewick
