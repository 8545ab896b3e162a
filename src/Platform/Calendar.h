#pragma once

// A calendar: a time zone, a locale and a kind (Gregorian or another system), answering the
// date arithmetic and the locale-aware texts the core needs. A value: copies are independent.
// Each value has its own ICU calendar for the arithmetic; its formatters and weekday names are
// built on first use and never changed after, so a copy shares those already built instead of
// cloning them, and a copy that builds one keeps it to itself. Copying stays cheap whatever
// the calendar has written, and no const member changes what another copy sees. Not
// thread-safe: one owner thread per value (copies may live on other threads).

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Platform/Date.h"
#include "Platform/DateInterval.h"

namespace palewick {

class Environment;

struct CalendarError : std::exception {
  explicit CalendarError(std::string text) : sentence(std::move(text)) {}
  const char* what() const noexcept override { return sentence.c_str(); }
  bool operator==(const CalendarError& other) const { return sentence == other.sentence; }

  std::string sentence;
};

class Calendar {
 public:
  // `timeZoneId` is an Olson name ("Europe/Berlin") or "UTC"/"GMT"; `localeId` an ICU or
  // POSIX locale ("de_DE", "en_US_POSIX", "th_TH@calendar=buddhist"); `kind` an ICU calendar
  // type ("gregorian", "buddhist", "japanese", ...), or empty for the locale's own.
  // Throws CalendarError for a time zone or kind ICU does not know.
  static Calendar make(std::string_view timeZoneId, std::string_view localeId,
                       std::string_view kind = "gregorian");

  // The user's calendar: time zone from TZ, else /etc/localtime; locale from LC_ALL, LC_TIME or
  // LANG (the first that is set and not empty), else "en_US_POSIX"; the locale's own kind.
  static Calendar current(const Environment& environment);

  // A Gregorian calendar in the time zone of this one, with nothing else carried over.
  Calendar gregorianInSameTimeZone() const;

  Calendar(const Calendar& other);
  Calendar& operator=(const Calendar& other);
  Calendar(Calendar&& other) noexcept;
  Calendar& operator=(Calendar&& other) noexcept;
  ~Calendar();

  std::string timeZoneId() const;
  std::string localeId() const;
  std::string kind() const;  // ICU calendar type: "gregorian", "buddhist", ...
  bool isGregorian() const;

  // Components of `date` in this calendar's system and time zone. Month is 1 to 12 (13 for
  // calendars with a leap month), weekday 1 = Sunday to 7 = Saturday. Absent when ICU cannot
  // place the date (far outside its range, or not a number).
  struct Components {
    int era = 0;
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int weekday = 0;
    bool operator==(const Components&) const = default;
  };
  std::optional<Components> components(Date date) const;

  std::optional<Date> startOfDay(Date date) const;
  std::optional<DateInterval> dayInterval(Date date) const;

  // `date` moved by `days` calendar days, keeping the time of day where it exists.
  std::optional<Date> addingDays(Date date, long days) const;

  // The start of the given day. Lenient like the system calendar: day 31 of a 30-day month
  // carries into the next month; callers that must refuse such dates read the parts back.
  std::optional<Date> date(long year, long month, long day) const;

  // The time `hour`:`minute` on the local day holding `day`. A time skipped by a clock change
  // gives the next time that exists (the first moment after the gap); a time that happens twice
  // gives the first.
  std::optional<Date> date(int hour, int minute, Date day) const;

  // Sunday first, seven entries, in the calendar's locale.
  std::vector<std::string> weekdayNames() const;
  std::vector<std::string> shortWeekdayNames() const;

  // Locale-aware texts in this calendar's system, time zone and locale: the patterns are the
  // locale's for this kind of calendar ("Jan 5, 2570 BE" in a Buddhist calendar for en_US).
  std::string shortTimeText(Date date) const;   // "9:00 AM", "17:00"
  std::string mediumDateText(Date date) const;  // "Mar 9, 2025", "09.03.2025"
  std::string longDateText(Date date) const;    // "March 9, 2025", "9. März 2025"
  // The wide month name and the day of the month in the locale's order and digits (the
  // skeleton "MMMMd"): "March 9", "9. März".
  std::string monthDayText(Date date) const;

 private:
  struct State;
  explicit Calendar(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace palewick
