#pragma once

// The editor of one rule's settings: on which days and between which hours it applies, whether
// it turns gray right away or after a limit of minutes and/or opens, in which period the limit
// is counted and how long it then stays gray. A pure view: it keeps nothing between redraws and
// never saves. Every control the user changes builds a copy of the settings it was given with
// one field replaced and hands the whole copy to `onChange`; the host stores it and draws the
// editor again from what it stored (or from the old settings, when it could not store them).
// It gives three sections, which the host places among its own in its grouped form. The editor
// validates nothing: the controls keep the user inside the valid ranges and the rules validate
// on saving. Main thread.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "PalewickCore/ClockTime.h"
#include "PalewickCore/CountPeriod.h"
#include "PalewickCore/SiteSettings.h"
#include "PalewickCore/Weekday.h"
#include "PalewickCore/WeekdaySet.h"
#include "Platform/Calendar.h"
#include "Platform/Date.h"
#include "Platform/UI/Observable.h"
#include "Platform/UI/View.h"

namespace palewick {

struct RuleEditor {
  // The value of the days picker, in the picker's order.
  enum class DaysChoice { everyDay, weekdays, weekends, custom };
  // The value of the stay picker: the cases of `StayGray` without the minutes.
  enum class StayKind { untilLeave, forMinutes, untilChromeQuits };

  static constexpr WeekdaySet weekdays = {Weekday::monday, Weekday::tuesday, Weekday::wednesday,
                                          Weekday::thursday, Weekday::friday};
  static constexpr WeekdaySet weekends = {Weekday::saturday, Weekday::sunday};

  // The settings shown: for a listed rule those it follows (`RuleSet::effectiveSettings`), so an
  // app's never count per browsing session nor stay gray until the browsers quit.
  SiteSettings settings;
  // Keeps the days picker on "Custom" while the user checks single days; the settings model
  // owns the flag and clears it whenever the settings page changes.
  ui::Binding<bool> showsCustomDays;
  // The settings are an app rule's: the stay choices speak of the app, and the choices that
  // count or last per browsing session are not offered.
  bool isApp = false;
  // Receives the whole new settings after every edit.
  std::function<void(const SiteSettings&)> onChange;
  // The user's current calendar: clock times and weekday names.
  Calendar calendar;
  // The current moment, read by the host as it draws: the day the time pickers show.
  Date now;

  // "When does this apply?", "When does it turn gray?", "How long does it stay gray?".
  std::vector<ui::View> sections() const;

  // The controls' bindings. Unless a write is said to write nothing, it calls `onChange` once
  // with a copy of `settings` in which one field is replaced.
  // True when there are no hours. Writing the value read writes nothing; false sets 09:00 to
  // 17:00, whatever hours there were before.
  ui::Binding<bool> allDayBinding() const;
  // One end of the hours; without hours the current moment, and writes nothing.
  ui::Binding<Date> hoursBinding(bool start) const;
  // Sets `showsCustomDays` first; a preset writes its days (also when the days equal it
  // already), "Custom" writes nothing.
  ui::Binding<DaysChoice> daysChoiceBinding() const;
  ui::Binding<bool> dayBinding(Weekday day) const;
  // True after a limit. Writing the value read writes nothing; true sets 3 opens per hour and
  // no minutes, false right away.
  ui::Binding<bool> limitedBinding() const;
  // The period of the limit (an hour when right away); written even when unchanged.
  ui::Binding<CountPeriod> periodBinding() const;
  // Writing the kind read writes nothing (a stay for minutes keeps its minutes); a stay for
  // minutes starts at 10.
  ui::Binding<StayKind> stayBinding() const;
  // The minutes of a stay for minutes, 10 for the other kinds.
  ui::Binding<std::int64_t> stayMinutesBinding() const;

  // "Custom" while `showsCustomDays` reads true, else the preset the days equal, else "Custom".
  DaysChoice daysChoice() const;
  // The clock time on the day of `now` (the next existing time across a clock change, the first
  // of a repeated one); `now` itself when the calendar finds none.
  Date date(ClockTime from) const;
  // The hour and minute of `from` in `calendar`; 0 for what the calendar cannot give.
  ClockTime clockTime(Date from) const;
  // The text under the limit rows; at least one of the two limits is set.
  std::string limitExplanation(std::optional<std::int64_t> minutes,
                               std::optional<std::int64_t> opens) const;

  // The limit rows' writes: each passes its new value and the trigger's other two to the
  // trigger write, which writes nothing while right away or when neither limit would be left.
  void writeMinutes(std::optional<std::int64_t> minutes) const;
  void writeOpens(std::optional<std::int64_t> opens) const;

 private:
  void write(const SiteSettings& changed) const;
  void writeTrigger(std::optional<std::int64_t> minutes, std::optional<std::int64_t> opens,
                    CountPeriod per) const;
  ui::View limitRow(std::string title, bool isOn, bool isOnlyLimit, std::int64_t value,
                    const std::string& noun, std::int64_t minimum, std::int64_t maximum,
                    const std::function<void(std::optional<std::int64_t>)>& set) const;
};

}  // namespace palewick
