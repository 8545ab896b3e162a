#include "Platform/Calendar.h"

#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/dtfmtsym.h>
#include <unicode/dtptngen.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cmath>
#include <limits>

#include "Platform/Environment.h"

namespace palewick {

namespace {

// ICU refuses instants beyond about 5.8 million years either side of 1970.
constexpr double maxMillis = 183882168921600000.0;

std::optional<UDate> toUDate(Date date) {
  const double millis = date.unixSeconds() * 1000.0;
  if (!std::isfinite(millis) || millis > maxMillis || millis < -maxMillis) return std::nullopt;
  return millis;
}

Date fromUDate(UDate millis) { return Date::fromUnixSeconds(millis / 1000.0); }

std::string toUtf8(const icu::UnicodeString& text) {
  std::string result;
  text.toUTF8String(result);
  return result;
}

[[noreturn]] void fail(std::string sentence) { throw CalendarError{std::move(sentence)}; }

// "de_DE.UTF-8@euro" -> "de_DE@euro"; "C" and "POSIX" -> "en_US_POSIX".
std::string localeFromPosix(const std::string& value) {
  if (value == "C" || value == "POSIX" || value.rfind("C.", 0) == 0) return "en_US_POSIX";
  const auto at = value.find('@');
  std::string modifier = at == std::string::npos ? "" : value.substr(at);
  std::string base = value.substr(0, at);
  const auto dot = base.find('.');
  if (dot != std::string::npos) base.erase(dot);
  return base + modifier;
}

using Names = std::shared_ptr<const std::vector<std::string>>;

Names weekdaySymbols(const icu::Calendar& calendar, const icu::Locale& locale,
                     icu::DateFormatSymbols::DtWidthType width) {
  UErrorCode status = U_ZERO_ERROR;
  icu::DateFormatSymbols symbols(locale, calendar.getType(), status);
  auto names = std::make_shared<std::vector<std::string>>();
  if (U_FAILURE(status)) return names;
  int32_t count = 0;
  const icu::UnicodeString* days =
      symbols.getWeekdays(count, icu::DateFormatSymbols::FORMAT, width);
  // ICU's list has an empty entry 0, then Sunday (UCAL_SUNDAY = 1) to Saturday.
  for (int32_t i = UCAL_SUNDAY; i < count && i <= UCAL_SATURDAY; ++i)
    names->push_back(toUtf8(days[i]));
  return names;
}

}  // namespace

struct Calendar::State {
  using Formatter = std::shared_ptr<const icu::DateFormat>;

  // What copies share. Never changed once made: a value that builds a formatter or a list of
  // names points its own `shared` at an extended copy, and the values it was copied from or to
  // keep theirs. A formatter is only ever handed a value's own working calendar, which holds
  // the time and zone to write.
  struct Shared {
    icu::Locale locale;
    // The locale with the calendar's kind: the formatters write that kind's patterns.
    icu::Locale formatLocale;
    std::string localeId;
    Formatter shortTime;
    Formatter mediumDate;
    Formatter longDate;
    Formatter monthDay;
    Names weekdayNames;
    Names shortWeekdayNames;
  };
  mutable std::shared_ptr<const Shared> shared;
  // The working calendar of the arithmetic and the formatting; every copy has its own.
  std::unique_ptr<icu::Calendar> calendar;

  std::unique_ptr<State> clone() const {
    auto copy = std::make_unique<State>();
    copy->shared = shared;
    copy->calendar.reset(calendar->clone());
    return copy;
  }

  // The shared part with `slot` filled by `make()` when it is still empty.
  template <typename T>
  const T& filled(T Shared::*slot, const auto& make) const {
    if (!(shared.get()->*slot)) {
      auto extended = std::make_shared<Shared>(*shared);
      (*extended).*slot = make();
      shared = std::move(extended);
    }
    return shared.get()->*slot;
  }

  // Points the working calendar at `date`; false when ICU cannot hold it.
  bool setTime(Date date) const {
    const auto millis = toUDate(date);
    if (!millis) return false;
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(*millis, status);
    return U_SUCCESS(status);
  }

  std::optional<Date> time() const {
    UErrorCode status = U_ZERO_ERROR;
    const UDate millis = calendar->getTime(status);
    if (U_FAILURE(status)) return std::nullopt;
    return fromUDate(millis);
  }

  // Keeps the day fields of the current time, sets the time of day, and reads the instant back.
  std::optional<Date> atTimeOfDay(int hour, int minute) const {
    UErrorCode status = U_ZERO_ERROR;
    const int32_t era = calendar->get(UCAL_ERA, status);
    const int32_t year = calendar->get(UCAL_YEAR, status);
    const int32_t month = calendar->get(UCAL_MONTH, status);
    const int32_t isLeapMonth = calendar->get(UCAL_IS_LEAP_MONTH, status);
    const int32_t day = calendar->get(UCAL_DATE, status);
    if (U_FAILURE(status)) return std::nullopt;
    calendar->clear();
    calendar->set(UCAL_ERA, era);
    calendar->set(UCAL_YEAR, year);
    calendar->set(UCAL_MONTH, month);
    calendar->set(UCAL_IS_LEAP_MONTH, isLeapMonth);
    calendar->set(UCAL_DATE, day);
    calendar->set(UCAL_HOUR_OF_DAY, hour);
    calendar->set(UCAL_MINUTE, minute);
    return time();
  }

  std::string format(Formatter Shared::*slot, Date date, const auto& makeFormatter) const {
    if (!setTime(date)) return {};
    const Formatter& formatter = filled(slot, makeFormatter);
    if (!formatter) return {};
    icu::UnicodeString text;
    icu::FieldPosition position;
    formatter->format(*calendar, text, position);
    return toUtf8(text);
  }

  const std::vector<std::string>& names(Names Shared::*slot,
                                        icu::DateFormatSymbols::DtWidthType width) const {
    return *filled(slot, [&] { return weekdaySymbols(*calendar, shared->locale, width); });
  }
};

Calendar::Calendar(std::unique_ptr<State> state) : state_(std::move(state)) {}
Calendar::Calendar(const Calendar& other) : state_(other.state_->clone()) {}
Calendar& Calendar::operator=(const Calendar& other) {
  if (this != &other) state_ = other.state_->clone();
  return *this;
}
// A moved-from calendar may only be destroyed or assigned to.
Calendar::Calendar(Calendar&& other) noexcept = default;
Calendar& Calendar::operator=(Calendar&& other) noexcept = default;
Calendar::~Calendar() = default;

Calendar Calendar::make(std::string_view timeZoneId, std::string_view localeId,
                        std::string_view kind) {
  const auto zoneName = icu::UnicodeString::fromUTF8(
      icu::StringPiece(timeZoneId.data(), static_cast<int32_t>(timeZoneId.size())));
  std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(zoneName));
  icu::UnicodeString resolved;
  if (!zone || zone->getID(resolved) == icu::UnicodeString(u"Etc/Unknown")) {
    fail("unknown time zone \"" + std::string(timeZoneId) + "\"");
  }

  auto state = std::make_unique<State>();
  auto shared = std::make_shared<State::Shared>();
  shared->localeId = std::string(localeId);
  shared->locale = icu::Locale::createCanonical(shared->localeId.c_str());
  icu::Locale calendarLocale = shared->locale;
  if (!kind.empty()) {
    UErrorCode status = U_ZERO_ERROR;
    calendarLocale.setKeywordValue("calendar", std::string(kind).c_str(), status);
    if (U_FAILURE(status)) fail("unknown calendar \"" + std::string(kind) + "\"");
  }
  UErrorCode status = U_ZERO_ERROR;
  state->calendar.reset(icu::Calendar::createInstance(zone.release(), calendarLocale, status));
  shared->formatLocale = calendarLocale;
  state->shared = std::move(shared);
  if (U_FAILURE(status) || !state->calendar)
    fail("no calendar for \"" + std::string(localeId) + "\"");
  if (!kind.empty() && std::string_view(state->calendar->getType()) != kind) {
    fail("unknown calendar \"" + std::string(kind) + "\"");
  }
  // Clock changes: a skipped wall time means the next one that exists, a repeated one the first.
  state->calendar->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
  state->calendar->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
  state->calendar->setLenient(true);
  return Calendar(std::move(state));
}

Calendar Calendar::current(const Environment& environment) {
  std::string zone;
  if (auto tz = environment.variable("TZ"); tz && !tz->empty()) {
    zone = *tz;
    if (zone.front() == ':') zone.erase(0, 1);
  }
  std::string locale = "en_US_POSIX";
  for (const char* name : {"LC_ALL", "LC_TIME", "LANG"}) {
    if (auto value = environment.variable(name); value && !value->empty()) {
      locale = localeFromPosix(*value);
      break;
    }
  }
  if (!zone.empty()) {
    try {
      return make(zone, locale, "");
    } catch (const CalendarError&) {
      // An unusable TZ falls back to the system's own zone, as the C library does.
    }
  }
  std::unique_ptr<icu::TimeZone> host(icu::TimeZone::detectHostTimeZone());
  icu::UnicodeString hostId;
  if (host) host->getID(hostId);
  std::string hostName = host ? toUtf8(hostId) : "UTC";
  try {
    return make(hostName, locale, "");
  } catch (const CalendarError&) {
    return make("UTC", locale, "");
  }
}

Calendar Calendar::gregorianInSameTimeZone() const {
  return make(timeZoneId(), "en_US_POSIX", "gregorian");
}

std::string Calendar::timeZoneId() const {
  icu::UnicodeString id;
  state_->calendar->getTimeZone().getID(id);
  return toUtf8(id);
}

std::string Calendar::localeId() const { return state_->shared->localeId; }

std::string Calendar::kind() const { return state_->calendar->getType(); }

bool Calendar::isGregorian() const { return kind() == "gregorian"; }

std::optional<Calendar::Components> Calendar::components(Date date) const {
  if (!state_->setTime(date)) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  const icu::Calendar& c = *state_->calendar;
  Components parts;
  parts.era = c.get(UCAL_ERA, status);
  parts.year = c.get(UCAL_YEAR, status);
  parts.month = c.get(UCAL_MONTH, status) + 1;
  parts.day = c.get(UCAL_DATE, status);
  parts.hour = c.get(UCAL_HOUR_OF_DAY, status);
  parts.minute = c.get(UCAL_MINUTE, status);
  parts.second = c.get(UCAL_SECOND, status);
  parts.weekday = c.get(UCAL_DAY_OF_WEEK, status);
  if (U_FAILURE(status)) return std::nullopt;
  return parts;
}

std::optional<Date> Calendar::startOfDay(Date date) const {
  if (!state_->setTime(date)) return std::nullopt;
  return state_->atTimeOfDay(0, 0);
}

std::optional<DateInterval> Calendar::dayInterval(Date date) const {
  const auto start = startOfDay(date);
  if (!start || !state_->setTime(*start)) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  state_->calendar->add(UCAL_DATE, 1, status);
  if (U_FAILURE(status)) return std::nullopt;
  const auto end = state_->atTimeOfDay(0, 0);
  if (!end || !(*end > *start)) return std::nullopt;
  return DateInterval{*start, *end};
}

std::optional<Date> Calendar::addingDays(Date date, long days) const {
  if (days > std::numeric_limits<int32_t>::max() || days < std::numeric_limits<int32_t>::min()) {
    return std::nullopt;
  }
  if (!state_->setTime(date)) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  state_->calendar->add(UCAL_DATE, static_cast<int32_t>(days), status);
  if (U_FAILURE(status)) return std::nullopt;
  return state_->time();
}

std::optional<Date> Calendar::date(long year, long month, long day) const {
  constexpr long limit = 1L << 30;
  if (year > limit || year < -limit || month > limit || month < -limit || day > limit ||
      day < -limit) {
    return std::nullopt;
  }
  icu::Calendar& c = *state_->calendar;
  c.clear();
  c.set(UCAL_YEAR, static_cast<int32_t>(year));
  c.set(UCAL_MONTH, static_cast<int32_t>(month - 1));
  c.set(UCAL_DATE, static_cast<int32_t>(day));
  return state_->time();
}

std::optional<Date> Calendar::date(int hour, int minute, Date day) const {
  if (!state_->setTime(day)) return std::nullopt;
  return state_->atTimeOfDay(hour, minute);
}

std::vector<std::string> Calendar::weekdayNames() const {
  return state_->names(&State::Shared::weekdayNames, icu::DateFormatSymbols::WIDE);
}

std::vector<std::string> Calendar::shortWeekdayNames() const {
  return state_->names(&State::Shared::shortWeekdayNames, icu::DateFormatSymbols::ABBREVIATED);
}

std::string Calendar::shortTimeText(Date date) const {
  return state_->format(&State::Shared::shortTime, date, [&] {
    return State::Formatter(
        icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, state_->shared->formatLocale));
  });
}

std::string Calendar::mediumDateText(Date date) const {
  return state_->format(&State::Shared::mediumDate, date, [&] {
    return State::Formatter(icu::DateFormat::createDateInstance(icu::DateFormat::kMedium,
                                                                state_->shared->formatLocale));
  });
}

std::string Calendar::longDateText(Date date) const {
  return state_->format(&State::Shared::longDate, date, [&] {
    return State::Formatter(
        icu::DateFormat::createDateInstance(icu::DateFormat::kLong, state_->shared->formatLocale));
  });
}

std::string Calendar::monthDayText(Date date) const {
  return state_->format(&State::Shared::monthDay, date, [&]() -> State::Formatter {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(state_->shared->formatLocale, status));
    if (U_FAILURE(status)) return nullptr;
    const icu::UnicodeString pattern = generator->getBestPattern(u"MMMMd", status);
    if (U_FAILURE(status)) return nullptr;
    auto format =
        std::make_shared<icu::SimpleDateFormat>(pattern, state_->shared->formatLocale, status);
    if (U_FAILURE(status)) return nullptr;
    return format;
  });
}

}  // namespace palewick
