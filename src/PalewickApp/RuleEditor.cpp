#include "PalewickApp/RuleEditor.h"

#include <utility>

#include "PalewickCore/Plural.h"

namespace palewick {

namespace {

constexpr ActiveHours workingHours{ClockTime{9, 0}, ClockTime{17, 0}};
constexpr std::int64_t mostMinutes = 600;
constexpr std::int64_t mostOpens = 50;

ui::View note(std::string text) {
  return ui::text(std::move(text)).foregroundStyle(ui::ForegroundStyle::secondary);
}

// The note under the time pickers, if any.
std::optional<std::string> hoursNote(const ActiveHours& hours) {
  if (hours.start.hour == hours.end.hour && hours.start.minute == hours.end.minute) {
    return "Pick different start and end times.";
  }
  if (hours.end.minutesOfDay() < hours.start.minutesOfDay()) return "Ends the next morning.";
  return std::nullopt;
}

RuleEditor::StayKind kindOf(const StayGray& stay) {
  switch (stay.kind) {
    case StayGray::Kind::untilLeave:
      return RuleEditor::StayKind::untilLeave;
    case StayGray::Kind::forMinutes:
      return RuleEditor::StayKind::forMinutes;
    case StayGray::Kind::untilChromeQuits:
      return RuleEditor::StayKind::untilChromeQuits;
  }
  return RuleEditor::StayKind::untilLeave;
}

}  // namespace

void RuleEditor::write(const SiteSettings& changed) const {
  if (onChange) onChange(changed);
}

void RuleEditor::writeTrigger(std::optional<std::int64_t> minutes,
                              std::optional<std::int64_t> opens, CountPeriod per) const {
  if (!settings.trigger.isAfterLimit()) return;
  // A trigger after a limit always keeps at least one limit.
  if (!minutes && !opens) return;
  SiteSettings changed = settings;
  changed.trigger = GrayTrigger::afterLimit(minutes, opens, per);
  write(changed);
}

void RuleEditor::writeMinutes(std::optional<std::int64_t> minutes) const {
  writeTrigger(minutes, settings.trigger.opens, settings.trigger.per);
}

void RuleEditor::writeOpens(std::optional<std::int64_t> opens) const {
  writeTrigger(settings.trigger.minutes, opens, settings.trigger.per);
}

ui::Binding<bool> RuleEditor::allDayBinding() const {
  return {[self = *this] { return !self.settings.hours; },
          [self = *this](bool allDay) {
            if (allDay == !self.settings.hours) return;
            SiteSettings changed = self.settings;
            changed.hours = allDay ? std::nullopt : std::optional(workingHours);
            self.write(changed);
          }};
}

ui::Binding<Date> RuleEditor::hoursBinding(bool start) const {
  return {[self = *this, start] {
            const auto& hours = self.settings.hours;
            if (!hours) return self.now;
            return self.date(start ? hours->start : hours->end);
          },
          [self = *this, start](Date date) {
            if (!self.settings.hours) return;
            SiteSettings changed = self.settings;
            (start ? changed.hours->start : changed.hours->end) = self.clockTime(date);
            self.write(changed);
          }};
}

ui::Binding<RuleEditor::DaysChoice> RuleEditor::daysChoiceBinding() const {
  return {[self = *this] { return self.daysChoice(); },
          [self = *this](DaysChoice choice) {
            self.showsCustomDays.set(choice == DaysChoice::custom);
            SiteSettings changed = self.settings;
            switch (choice) {
              case DaysChoice::everyDay:
                changed.days = weekdayAll();
                break;
              case DaysChoice::weekdays:
                changed.days = weekdays;
                break;
              case DaysChoice::weekends:
                changed.days = weekends;
                break;
              case DaysChoice::custom:
                return;
            }
            self.write(changed);
          }};
}

ui::Binding<bool> RuleEditor::dayBinding(Weekday day) const {
  return {[self = *this, day] { return self.settings.days.contains(day); },
          [self = *this, day](bool checked) {
            SiteSettings changed = self.settings;
            if (checked) {
              changed.days.insert(day);
            } else {
              changed.days.erase(day);
            }
            self.write(changed);
          }};
}

ui::Binding<bool> RuleEditor::limitedBinding() const {
  return {[self = *this] { return self.settings.trigger.isAfterLimit(); },
          [self = *this](bool limited) {
            if (limited == self.settings.trigger.isAfterLimit()) return;
            SiteSettings changed = self.settings;
            changed.trigger = limited
                                  ? GrayTrigger::afterLimit(
                                        std::nullopt, SiteSettings::defaultOpens, CountPeriod::hour)
                                  : GrayTrigger::rightAway();
            self.write(changed);
          }};
}

ui::Binding<CountPeriod> RuleEditor::periodBinding() const {
  return {[self = *this] {
            const auto& trigger = self.settings.trigger;
            return trigger.isAfterLimit() ? trigger.per : CountPeriod::hour;
          },
          [self = *this](CountPeriod per) {
            self.writeTrigger(self.settings.trigger.minutes, self.settings.trigger.opens, per);
          }};
}

ui::Binding<RuleEditor::StayKind> RuleEditor::stayBinding() const {
  return {[self = *this] { return kindOf(self.settings.stayGray); },
          [self = *this](StayKind kind) {
            if (kind == kindOf(self.settings.stayGray)) return;
            SiteSettings changed = self.settings;
            switch (kind) {
              case StayKind::untilLeave:
                changed.stayGray = StayGray::untilLeave();
                break;
              case StayKind::forMinutes:
                changed.stayGray = StayGray::forMinutes(SiteSettings::defaultMinutes);
                break;
              case StayKind::untilChromeQuits:
                changed.stayGray = StayGray::untilChromeQuits();
                break;
            }
            self.write(changed);
          }};
}

ui::Binding<std::int64_t> RuleEditor::stayMinutesBinding() const {
  return {[self = *this] {
            const auto& stay = self.settings.stayGray;
            return stay.kind == StayGray::Kind::forMinutes ? stay.minutes
                                                           : SiteSettings::defaultMinutes;
          },
          [self = *this](std::int64_t minutes) {
            SiteSettings changed = self.settings;
            changed.stayGray = StayGray::forMinutes(minutes);
            self.write(changed);
          }};
}

RuleEditor::DaysChoice RuleEditor::daysChoice() const {
  if (showsCustomDays.get()) return DaysChoice::custom;
  if (settings.days == weekdayAll()) return DaysChoice::everyDay;
  if (settings.days == weekdays) return DaysChoice::weekdays;
  if (settings.days == weekends) return DaysChoice::weekends;
  return DaysChoice::custom;
}

Date RuleEditor::date(ClockTime from) const {
  const auto date = calendar.date(static_cast<int>(from.hour), static_cast<int>(from.minute), now);
  return date.value_or(now);
}

ClockTime RuleEditor::clockTime(Date from) const {
  const auto parts = calendar.components(from);
  if (!parts) return {};
  return {parts->hour, parts->minute};
}

std::string RuleEditor::limitExplanation(std::optional<std::int64_t> minutes,
                                         std::optional<std::int64_t> opens) const {
  std::string text;
  if (minutes && opens) {
    text = "Turns gray after " + plural(*minutes, "minute") + " on it or " +
           plural(*opens, "open") + ", whichever comes first.";
  } else if (minutes) {
    text = "Stays in color for " + plural(*minutes, "minute") + " on it, then turns gray.";
  } else if (opens) {
    text = "The first " + plural(*opens, "open") + " stay in color. The next one turns gray.";
  }
  text += " Leaving and coming back doesn't reset this.";
  if (settings.hours) text += " Only time inside those hours counts.";
  return text;
}

ui::View RuleEditor::limitRow(std::string title, bool isOn, bool isOnlyLimit, std::int64_t value,
                              const std::string& noun, std::int64_t minimum, std::int64_t maximum,
                              const std::function<void(std::optional<std::int64_t>)>& set) const {
  ui::Binding<bool> checked(
      [isOn] { return isOn; },
      [set, value](bool on) { set(on ? std::optional(value) : std::nullopt); });
  ui::Binding<std::int64_t> count([value] { return value; },
                                  [set](std::int64_t stepped) { set(stepped); });
  return ui::hstack(
      ui::VerticalAlignment::center, std::nullopt,
      {ui::toggle(std::move(title), std::move(checked)).disabled(isOn && isOnlyLimit).id("on"),
       ui::spacer(),
       ui::stepper(plural(value, noun), std::move(count), minimum, maximum, 1)
           .disabled(!isOn)
           .id("count")});
}

std::vector<ui::View> RuleEditor::sections() const {
  using ui::PickerStyle;

  std::vector<ui::View> when;
  when.push_back(ui::picker<bool>("Time of day", allDayBinding(),
                                  {{"All day", true}, {"Only between certain hours", false}})
                     .pickerStyle(PickerStyle::radioGroup)
                     .id("allDay"));
  if (settings.hours) {
    when.push_back(ui::datePicker("From", hoursBinding(true),
                                  ui::DatePickerComponents::hourAndMinute, calendar)
                       .id("from"));
    when.push_back(
        ui::datePicker("To", hoursBinding(false), ui::DatePickerComponents::hourAndMinute, calendar)
            .id("to"));
    if (auto text = hoursNote(*settings.hours)) when.push_back(note(*text).id("hoursNote"));
  }
  when.push_back(ui::picker<DaysChoice>("Days", daysChoiceBinding(),
                                        {{"Every day", DaysChoice::everyDay},
                                         {"Weekdays", DaysChoice::weekdays},
                                         {"Weekends", DaysChoice::weekends},
                                         {"Custom", DaysChoice::custom}})
                     .id("days"));
  if (daysChoice() == DaysChoice::custom) {
    std::vector<ui::View> boxes;
    for (Weekday day : weekdayAllCases) {
      boxes.push_back(
          ui::toggle(shortName(day, calendar), dayBinding(day)).id(std::string(rawValue(day))));
    }
    when.push_back(
        ui::hstack(ui::VerticalAlignment::center, std::nullopt, std::move(boxes)).id("dayBoxes"));
    if (settings.days.empty()) {
      when.push_back(note("No days are checked, so this never turns gray.").id("daysNote"));
    }
  }

  std::vector<ui::View> gray;
  gray.push_back(ui::picker<bool>("Turn gray", limitedBinding(),
                                  {{"Right away", false}, {"After a limit", true}})
                     .pickerStyle(PickerStyle::radioGroup)
                     .labelsHidden()
                     .id("limited"));
  if (const auto& trigger = settings.trigger; trigger.isAfterLimit()) {
    const RuleEditor self = *this;
    gray.push_back(limitRow("Minutes on it", trigger.minutes.has_value(), !trigger.opens,
                            trigger.minutes.value_or(SiteSettings::defaultMinutes), "minute", 1,
                            mostMinutes,
                            [self](std::optional<std::int64_t> v) { self.writeMinutes(v); })
                       .id("minutes"));
    gray.push_back(limitRow("Opens", trigger.opens.has_value(), !trigger.minutes,
                            trigger.opens.value_or(SiteSettings::defaultOpens), "open", 1,
                            mostOpens,
                            [self](std::optional<std::int64_t> v) { self.writeOpens(v); })
                       .id("opens"));
    std::vector<std::pair<std::string, CountPeriod>> periods = {{"In an hour", CountPeriod::hour},
                                                                {"In a day", CountPeriod::day}};
    if (!isApp) periods.emplace_back("Until I quit my browsers", CountPeriod::session);
    gray.push_back(ui::picker("Counted", periodBinding(), std::move(periods)).id("period"));
    gray.push_back(note(limitExplanation(trigger.minutes, trigger.opens)).id("explanation"));
  }

  std::vector<ui::View> stay;
  std::vector<std::pair<std::string, StayKind>> kinds = {
      {isApp ? "Until I leave the app" : "Until I leave the site", StayKind::untilLeave},
      {"For a number of minutes, then color for the rest of that visit", StayKind::forMinutes}};
  if (!isApp) kinds.emplace_back("Until I quit my browsers", StayKind::untilChromeQuits);
  stay.push_back(ui::picker("Stay gray", stayBinding(), std::move(kinds))
                     .pickerStyle(PickerStyle::radioGroup)
                     .labelsHidden()
                     .id("stay"));
  if (settings.stayGray.kind == StayGray::Kind::forMinutes) {
    stay.push_back(ui::stepper(plural(settings.stayGray.minutes, "minute"), stayMinutesBinding(), 1,
                               mostMinutes, 1)
                       .id("stayMinutes"));
  }

  std::vector<ui::View> sections;
  sections.push_back(ui::section("When does this apply?", std::move(when)).id("when"));
  sections.push_back(ui::section("When does it turn gray?", std::move(gray)).id("gray"));
  sections.push_back(ui::section("How long does it stay gray?", std::move(stay)).id("stayGray"));
  return sections;
}

}  // namespace palewick
