#include "PalewickApp/RuleEditor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "Platform/UI/HostingView.h"

namespace palewick {
namespace {

using Days = WeekdaySet;
using ui::HostingView;

const Calendar& berlin() {
  static const Calendar calendar = Calendar::make("Europe/Berlin", "en_US_POSIX");
  return calendar;
}

// 2025-03-12 10:00 in Berlin, a Wednesday.
const Date wednesday = Date::fromUnixSeconds(1741770000);

SiteSettings settings(std::optional<ActiveHours> hours, Days days, GrayTrigger trigger,
                      StayGray stay) {
  return SiteSettings(hours, days, trigger, stay);
}

ActiveHours hours(int startHour, int startMinute, int endHour, int endMinute) {
  return {ClockTime{startHour, startMinute}, ClockTime{endHour, endMinute}};
}

GrayTrigger limit(std::optional<std::int64_t> minutes, std::optional<std::int64_t> opens,
                  CountPeriod per = CountPeriod::hour) {
  return GrayTrigger::afterLimit(minutes, opens, per);
}

const SiteSettings newSites = SiteSettings::forNewSites();

// What an editor handed its host, and the custom-days flag it was bound to.
struct Writes {
  std::vector<SiteSettings> changes;
  bool showsCustomDays = false;
};

RuleEditor editorOver(const SiteSettings& shown, Writes& writes, bool isApp = false) {
  return RuleEditor{
      .settings = shown,
      .showsCustomDays = ui::Binding<bool>([&writes] { return writes.showsCustomDays; },
                                           [&writes](bool on) { writes.showsCustomDays = on; }),
      .isApp = isApp,
      .onChange = [&writes](const SiteSettings& changed) { writes.changes.push_back(changed); },
      .calendar = berlin(),
      .now = wednesday};
}

// The date the time pickers hand back for a clock time on the editor's day.
Date at(int hour, int minute) { return *berlin().date(hour, minute, wednesday); }

// One row of the bindings' writes: the settings shown, the edit, and what reached the host
// (none: no call of `onChange` at all).
struct WriteCase {
  const char* name;
  SiteSettings shown;
  std::function<void(const RuleEditor&)> edit;
  std::optional<SiteSettings> written;
  bool showsCustomDaysBefore = false;
  std::optional<bool> showsCustomDaysAfter = {};
  // A case prints as its name, not as the bytes of its settings.
  friend void PrintTo(const WriteCase& c, std::ostream* out) { *out << c.name; }
};

SiteSettings with(SiteSettings base, const std::function<void(SiteSettings&)>& change) {
  change(base);
  return base;
}

const SiteSettings nineToFive =
    settings(hours(9, 0, 17, 0), weekdayAll(), limit(std::nullopt, 3), StayGray::untilLeave());
const SiteSettings bothLimits =
    settings(std::nullopt, weekdayAll(), limit(20, 5, CountPeriod::day), StayGray::untilLeave());
const SiteSettings rightAway =
    settings(std::nullopt, weekdayAll(), GrayTrigger::rightAway(), StayGray::untilLeave());
const SiteSettings stayFor25 =
    settings(std::nullopt, weekdayAll(), limit(std::nullopt, 3), StayGray::forMinutes(25));

std::vector<WriteCase> writeCases() {
  using DaysChoice = RuleEditor::DaysChoice;
  using StayKind = RuleEditor::StayKind;
  return {
      // All day.
      {"AllDayWhenAllDay", newSites, [](auto& e) { e.allDayBinding().set(true); }, std::nullopt},
      {"HoursWhenAllDay", newSites, [](auto& e) { e.allDayBinding().set(false); },
       with(newSites, [](auto& s) { s.hours = hours(9, 0, 17, 0); })},
      {"AllDayRemovesHours", with(nineToFive, [](auto& s) { s.hours = hours(22, 0, 6, 0); }),
       [](auto& e) { e.allDayBinding().set(true); },
       with(nineToFive, [](auto& s) { s.hours.reset(); })},
      {"HoursWhenHoursAlready", with(nineToFive, [](auto& s) { s.hours = hours(22, 0, 6, 0); }),
       [](auto& e) { e.allDayBinding().set(false); }, std::nullopt},
      // Hours.
      {"StartWithoutHours", newSites, [](auto& e) { e.hoursBinding(true).set(at(10, 30)); },
       std::nullopt},
      {"EndWithoutHours", newSites, [](auto& e) { e.hoursBinding(false).set(at(10, 30)); },
       std::nullopt},
      {"Start", nineToFive, [](auto& e) { e.hoursBinding(true).set(at(10, 30)); },
       with(nineToFive, [](auto& s) { s.hours = hours(10, 30, 17, 0); })},
      {"End", nineToFive, [](auto& e) { e.hoursBinding(false).set(at(6, 15)); },
       with(nineToFive, [](auto& s) { s.hours = hours(9, 0, 6, 15); })},
      {"EndEqualToStart", nineToFive, [](auto& e) { e.hoursBinding(false).set(at(9, 0)); },
       with(nineToFive, [](auto& s) { s.hours = hours(9, 0, 9, 0); })},
      // Days choice.
      {"EveryDay", with(newSites, [](auto& s) { s.days = RuleEditor::weekends; }),
       [](auto& e) { e.daysChoiceBinding().set(DaysChoice::everyDay); }, newSites, true, false},
      {"WeekdaysEvenWhenAlreadyWeekdays",
       with(newSites, [](auto& s) { s.days = RuleEditor::weekdays; }),
       [](auto& e) { e.daysChoiceBinding().set(DaysChoice::weekdays); },
       with(newSites, [](auto& s) { s.days = RuleEditor::weekdays; }), true, false},
      {"Weekends", newSites, [](auto& e) { e.daysChoiceBinding().set(DaysChoice::weekends); },
       with(newSites,
            [](auto& s) {
              s.days = {Weekday::saturday, Weekday::sunday};
            }),
       true, false},
      {"Custom", newSites, [](auto& e) { e.daysChoiceBinding().set(DaysChoice::custom); },
       std::nullopt, false, true},
      // Single days.
      {"UncheckMonday", newSites, [](auto& e) { e.dayBinding(Weekday::monday).set(false); },
       with(newSites, [](auto& s) { s.days.erase(Weekday::monday); })},
      {"CheckSunday", with(newSites, [](auto& s) { s.days = RuleEditor::weekdays; }),
       [](auto& e) { e.dayBinding(Weekday::sunday).set(true); },
       with(newSites,
            [](auto& s) {
              s.days = RuleEditor::weekdays;
              s.days.insert(Weekday::sunday);
            })},
      {"UncheckTheLastDay", with(newSites, [](auto& s) { s.days = {Weekday::friday}; }),
       [](auto& e) { e.dayBinding(Weekday::friday).set(false); },
       with(newSites, [](auto& s) { s.days = {}; })},
      // Limited.
      {"LimitedWhenLimited", bothLimits, [](auto& e) { e.limitedBinding().set(true); },
       std::nullopt},
      {"RightAwayDropsTheLimits", bothLimits, [](auto& e) { e.limitedBinding().set(false); },
       rightAway},
      {"RightAwayWhenRightAway", rightAway, [](auto& e) { e.limitedBinding().set(false); },
       std::nullopt},
      {"LimitedStartsAtThreeOpensPerHour", rightAway, [](auto& e) { e.limitedBinding().set(true); },
       newSites},
      // Period.
      {"PeriodRightAway", rightAway, [](auto& e) { e.periodBinding().set(CountPeriod::day); },
       std::nullopt},
      {"PeriodDay", newSites, [](auto& e) { e.periodBinding().set(CountPeriod::day); },
       with(newSites, [](auto& s) { s.trigger = limit(std::nullopt, 3, CountPeriod::day); })},
      {"PeriodUnchanged", bothLimits, [](auto& e) { e.periodBinding().set(CountPeriod::day); },
       bothLimits},
      // Limit rows.
      {"MinutesBesideOpens", newSites, [](auto& e) { e.writeMinutes(10); },
       with(newSites, [](auto& s) { s.trigger = limit(10, 3); })},
      {"MinutesOff", bothLimits, [](auto& e) { e.writeMinutes(std::nullopt); },
       with(bothLimits, [](auto& s) { s.trigger = limit(std::nullopt, 5, CountPeriod::day); })},
      {"OpensOff", bothLimits, [](auto& e) { e.writeOpens(std::nullopt); },
       with(bothLimits, [](auto& s) { s.trigger = limit(20, std::nullopt, CountPeriod::day); })},
      {"OpensStepped", bothLimits, [](auto& e) { e.writeOpens(6); },
       with(bothLimits, [](auto& s) { s.trigger = limit(20, 6, CountPeriod::day); })},
      {"TheLastLimitStays", newSites, [](auto& e) { e.writeOpens(std::nullopt); }, std::nullopt},
      {"MinutesWhileRightAway", rightAway, [](auto& e) { e.writeMinutes(10); }, std::nullopt},
      {"OpensWhileRightAway", rightAway, [](auto& e) { e.writeOpens(3); }, std::nullopt},
      // Stay.
      {"StayForMinutesKeepsItsMinutes", stayFor25,
       [](auto& e) { e.stayBinding().set(StayKind::forMinutes); }, std::nullopt},
      {"StayForMinutesStartsAtTen", newSites,
       [](auto& e) { e.stayBinding().set(StayKind::forMinutes); },
       with(newSites, [](auto& s) { s.stayGray = StayGray::forMinutes(10); })},
      {"StayUntilQuit", stayFor25, [](auto& e) { e.stayBinding().set(StayKind::untilChromeQuits); },
       with(stayFor25, [](auto& s) { s.stayGray = StayGray::untilChromeQuits(); })},
      {"StayUntilLeave", stayFor25, [](auto& e) { e.stayBinding().set(StayKind::untilLeave); },
       newSites},
      {"StayUntilLeaveWhenSo", newSites, [](auto& e) { e.stayBinding().set(StayKind::untilLeave); },
       std::nullopt},
      {"StayMinutes", stayFor25, [](auto& e) { e.stayMinutesBinding().set(26); },
       with(stayFor25, [](auto& s) { s.stayGray = StayGray::forMinutes(26); })},
  };
}

class RuleEditorWriteTest : public ::testing::TestWithParam<WriteCase> {};

TEST_P(RuleEditorWriteTest, HandsTheHostTheWholeCopyOnceOrNothing) {
  const WriteCase& c = GetParam();
  Writes writes;
  writes.showsCustomDays = c.showsCustomDaysBefore;
  c.edit(editorOver(c.shown, writes));
  if (c.written) {
    ASSERT_EQ(writes.changes.size(), 1u);
    EXPECT_EQ(writes.changes[0], *c.written);
  } else {
    EXPECT_TRUE(writes.changes.empty());
  }
  EXPECT_EQ(writes.showsCustomDays, c.showsCustomDaysAfter.value_or(c.showsCustomDaysBefore));
}

INSTANTIATE_TEST_SUITE_P(Bindings, RuleEditorWriteTest, ::testing::ValuesIn(writeCases()),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(RuleEditorTest, BindingsReadTheSettingsShown) {
  Writes writes;
  const RuleEditor plain = editorOver(newSites, writes);
  EXPECT_TRUE(plain.allDayBinding().get());
  EXPECT_EQ(plain.hoursBinding(true).get(), wednesday);  // without hours: the current moment
  EXPECT_TRUE(plain.limitedBinding().get());
  EXPECT_EQ(plain.periodBinding().get(), CountPeriod::hour);
  EXPECT_EQ(plain.stayBinding().get(), RuleEditor::StayKind::untilLeave);
  EXPECT_EQ(plain.stayMinutesBinding().get(), 10);

  const RuleEditor timed =
      editorOver(settings(hours(22, 0, 6, 30), Days{Weekday::monday},
                          limit(5, std::nullopt, CountPeriod::day), StayGray::forMinutes(25)),
                 writes);
  EXPECT_FALSE(timed.allDayBinding().get());
  EXPECT_EQ(timed.hoursBinding(true).get(), at(22, 0));
  EXPECT_EQ(timed.hoursBinding(false).get(), at(6, 30));
  EXPECT_TRUE(timed.dayBinding(Weekday::monday).get());
  EXPECT_FALSE(timed.dayBinding(Weekday::tuesday).get());
  EXPECT_EQ(timed.periodBinding().get(), CountPeriod::day);
  EXPECT_EQ(timed.stayBinding().get(), RuleEditor::StayKind::forMinutes);
  EXPECT_EQ(timed.stayMinutesBinding().get(), 25);

  const RuleEditor right = editorOver(
      settings(std::nullopt, weekdayAll(), GrayTrigger::rightAway(), StayGray::untilChromeQuits()),
      writes);
  EXPECT_FALSE(right.limitedBinding().get());
  EXPECT_EQ(right.periodBinding().get(), CountPeriod::hour);
  EXPECT_EQ(right.stayBinding().get(), RuleEditor::StayKind::untilChromeQuits);
  EXPECT_EQ(right.stayMinutesBinding().get(), 10);
  EXPECT_TRUE(writes.changes.empty());
}

TEST(RuleEditorTest, DaysChoiceIsThePresetTheDaysEqualUnlessCustomIsKept) {
  using DaysChoice = RuleEditor::DaysChoice;
  struct Case {
    Days days;
    DaysChoice shown;
  };
  const Case cases[] = {
      {weekdayAll(), DaysChoice::everyDay},
      {RuleEditor::weekdays, DaysChoice::weekdays},
      {RuleEditor::weekends, DaysChoice::weekends},
      {Days{Weekday::monday, Weekday::sunday}, DaysChoice::custom},
      {Days{}, DaysChoice::custom},
  };
  for (const Case& c : cases) {
    Writes writes;
    EXPECT_EQ(editorOver(with(newSites, [&](auto& s) { s.days = c.days; }), writes).daysChoice(),
              c.shown)
        << c.days;
    writes.showsCustomDays = true;
    EXPECT_EQ(editorOver(with(newSites, [&](auto& s) { s.days = c.days; }), writes).daysChoice(),
              DaysChoice::custom)
        << c.days;
  }
}

TEST(RuleEditorTest, LimitExplanationBySetLimitsAndHours) {
  struct Case {
    std::optional<std::int64_t> minutes;
    std::optional<std::int64_t> opens;
    bool withHours;
    std::string text;
  };
  const std::string leaving = " Leaving and coming back doesn't reset this.";
  const std::string inside = " Only time inside those hours counts.";
  const Case cases[] = {
      {10, 3, false,
       "Turns gray after 10 minutes on it or 3 opens, whichever comes first." + leaving},
      {1, 1, true,
       "Turns gray after 1 minute on it or 1 open, whichever comes first." + leaving + inside},
      {25, std::nullopt, false, "Stays in color for 25 minutes on it, then turns gray." + leaving},
      {std::nullopt, 3, false,
       "The first 3 opens stay in color. The next one turns gray." + leaving},
      {std::nullopt, 1, false,
       "The first 1 open stay in color. The next one turns gray." + leaving},
      {std::nullopt, 3, true,
       "The first 3 opens stay in color. The next one turns gray." + leaving + inside},
  };
  for (const Case& c : cases) {
    Writes writes;
    const RuleEditor editor = editorOver(c.withHours ? nineToFive : newSites, writes);
    EXPECT_EQ(editor.limitExplanation(c.minutes, c.opens), c.text);
  }
}

TEST(RuleEditorTest, ClockTimesOnTheDayOfNow) {
  Writes writes;
  const RuleEditor editor = editorOver(newSites, writes);
  EXPECT_EQ(editor.date({9, 30}), at(9, 30));
  EXPECT_EQ(editor.clockTime(at(23, 59)), (ClockTime{23, 59}));
  EXPECT_EQ(editor.clockTime(at(23, 59) + 45), (ClockTime{23, 59}));
  // A date the calendar cannot place reads as midnight.
  EXPECT_EQ(editor.clockTime(Date(std::numeric_limits<double>::quiet_NaN())), (ClockTime{0, 0}));

  // On the day the clocks go forward (Berlin, 2025-03-30 02:00 -> 03:00) a skipped time gives
  // the first existing one after the gap.
  RuleEditor springForward = editor;
  springForward.now = Date::fromUnixSeconds(1743328800);  // 2025-03-30 12:00 in Berlin
  EXPECT_EQ(springForward.date({2, 30}), Date::fromUnixSeconds(1743296400));  // 03:00
}

// The editor hosted the way the settings window hosts it: its sections in a grouped form,
// drawn anew from what the host stored whenever the host's model announces a change.
class Host : public ui::ObservableObject {
 public:
  explicit Host(SiteSettings initial, bool app = false) : settings(*this, initial), isApp(app) {}

  ui::Published<SiteSettings> settings;
  ui::Published<bool> showsCustomDays{*this, false};
  bool isApp;
  bool refuses = false;
  int changes = 0;

  RuleEditor editor() {
    return RuleEditor{.settings = *settings,
                      .showsCustomDays = showsCustomDays.binding(),
                      .isApp = isApp,
                      .onChange =
                          [this](const SiteSettings& changed) {
                            ++changes;
                            if (!refuses) settings = changed;
                          },
                      .calendar = berlin(),
                      .now = wednesday};
  }
};

class RuleEditorViewTest : public ::testing::Test {
 protected:
  void host(SiteSettings initial, bool isApp = false) {
    model = std::make_unique<Host>(initial, isApp);
    view = std::make_unique<HostingView>(
        [this] { return ui::form(model->editor().sections()); },
        [this](std::function<void()> work) { queue.push_back(std::move(work)); });
    view->observe(*model);
    view->layout(size);
  }

  // Runs the redraws the host's announcements posted.
  void settle() {
    while (!queue.empty()) {
      auto work = std::move(queue.front());
      queue.erase(queue.begin());
      work();
    }
    view->layout(size);
  }

  std::vector<HostingView::Element> shown() { return view->elements(size); }

  std::optional<HostingView::Element> element(const std::string& key) {
    for (auto& e : shown()) {
      if (e.key == key) return e;
    }
    return std::nullopt;
  }

  bool has(const std::string& key) { return element(key).has_value(); }

  std::vector<std::string> choices(const std::string& key) {
    const auto* node = view->node(key);
    return node ? node->view->choices : std::vector<std::string>{};
  }

  // Focuses the control and presses Space on it, then lets the host redraw.
  void pressOn(const std::string& key) {
    ASSERT_TRUE(view->focus(key)) << key;
    view->press();
    settle();
  }
  void stepOn(const std::string& key, int delta) {
    ASSERT_TRUE(view->focus(key)) << key;
    view->step(delta);
    settle();
  }
  void chooseOn(const std::string& key, std::int64_t index) {
    ASSERT_TRUE(view->choose(key, index)) << key;
    settle();
  }

  std::unique_ptr<Host> model;
  std::unique_ptr<HostingView> view;
  std::vector<std::function<void()>> queue;
  const Size size{100 * ui::pointsPerColumn, 60 * ui::pointsPerRow};
};

TEST_F(RuleEditorViewTest, TheDefaultsForNewSites) {
  host(newSites);
  EXPECT_EQ(element("/#when/#allDay")->value, "All day");
  EXPECT_FALSE(has("/#when/#from"));
  EXPECT_FALSE(has("/#when/#to"));
  EXPECT_FALSE(has("/#when/#hoursNote"));
  EXPECT_EQ(element("/#when/#days")->value, "Every day");
  EXPECT_FALSE(has("/#when/#dayBoxes/#monday"));
  EXPECT_EQ(element("/#gray/#limited")->value, "After a limit");

  const auto minutes = element("/#gray/#minutes/#on");
  EXPECT_FALSE(minutes->checked);
  EXPECT_TRUE(minutes->enabled);
  const auto minutesCount = element("/#gray/#minutes/#count");
  EXPECT_FALSE(minutesCount->enabled);
  EXPECT_EQ(minutesCount->label, "10 minutes");
  EXPECT_EQ(minutesCount->value, "10");

  const auto opens = element("/#gray/#opens/#on");
  EXPECT_TRUE(opens->checked);
  EXPECT_FALSE(opens->enabled);  // the only limit
  const auto opensCount = element("/#gray/#opens/#count");
  EXPECT_TRUE(opensCount->enabled);
  EXPECT_EQ(opensCount->label, "3 opens");

  EXPECT_EQ(element("/#gray/#period")->value, "In an hour");
  const auto explanation = element("/#gray/#explanation");
  EXPECT_EQ(explanation->label,
            "The first 3 opens stay in color. The next one turns gray. Leaving and coming back "
            "doesn't reset this.");
  EXPECT_EQ(explanation->style, ui::ForegroundStyle::secondary);
  EXPECT_EQ(element("/#stayGray/#stay")->value, "Until I leave the site");
  EXPECT_FALSE(has("/#stayGray/#stayMinutes"));
  EXPECT_EQ(model->changes, 0);
}

TEST_F(RuleEditorViewTest, SectionsAskTheirQuestionsAndTheLimitPickersHideTheirLabels) {
  host(newSites);
  EXPECT_EQ(element("/#when")->label, "When does this apply?");
  EXPECT_EQ(element("/#gray")->label, "When does it turn gray?");
  EXPECT_EQ(element("/#stayGray")->label, "How long does it stay gray?");
  const auto* allDay = view->node("/#when/#allDay");
  EXPECT_EQ(allDay->view->pickerStyleValue, ui::PickerStyle::radioGroup);
  EXPECT_FALSE(allDay->environment.labelsHidden);
  EXPECT_EQ(view->node("/#when/#days")->view->pickerStyleValue, ui::PickerStyle::menu);
  EXPECT_TRUE(view->node("/#gray/#limited")->environment.labelsHidden);
  EXPECT_TRUE(view->node("/#stayGray/#stay")->environment.labelsHidden);
  EXPECT_EQ(choices("/#when/#allDay"),
            (std::vector<std::string>{"All day", "Only between certain hours"}));
  EXPECT_EQ(choices("/#when/#days"),
            (std::vector<std::string>{"Every day", "Weekdays", "Weekends", "Custom"}));
  EXPECT_EQ(choices("/#gray/#limited"), (std::vector<std::string>{"Right away", "After a limit"}));
}

TEST_F(RuleEditorViewTest, CertainHoursAreNineToFiveEveryTimeTheyAreChosen) {
  host(newSites);
  chooseOn("/#when/#allDay", 1);
  EXPECT_EQ(model->settings->hours, hours(9, 0, 17, 0));
  EXPECT_EQ(element("/#when/#from")->value, berlin().shortTimeText(at(9, 0)));
  EXPECT_EQ(element("/#when/#to")->value, berlin().shortTimeText(at(17, 0)));

  // Arrow down on "From" moves it a minute earlier.
  stepOn("/#when/#from", 1);
  EXPECT_EQ(model->settings->hours, hours(8, 59, 17, 0));
  ASSERT_TRUE(view->setDate("/#when/#to", at(18, 45)));
  settle();
  EXPECT_EQ(model->settings->hours, hours(8, 59, 18, 45));

  chooseOn("/#when/#allDay", 0);
  EXPECT_FALSE(model->settings->hours);
  EXPECT_FALSE(has("/#when/#from"));
  chooseOn("/#when/#allDay", 1);
  EXPECT_EQ(model->settings->hours, hours(9, 0, 17, 0));
  EXPECT_EQ(model->changes, 5);
}

TEST_F(RuleEditorViewTest, NotesUnderTheHours) {
  struct Case {
    ActiveHours hours;
    std::optional<std::string> note;
  };
  const Case cases[] = {
      {hours(22, 0, 6, 0), "Ends the next morning."},
      {hours(9, 30, 9, 30), "Pick different start and end times."},
      {hours(9, 0, 17, 0), std::nullopt},
      {hours(0, 0, 23, 59), std::nullopt},
      {hours(9, 1, 9, 0), "Ends the next morning."},
  };
  for (const Case& c : cases) {
    host(with(newSites, [&](auto& s) { s.hours = c.hours; }));
    const auto note = element("/#when/#hoursNote");
    ASSERT_EQ(note.has_value(), c.note.has_value());
    if (note) {
      EXPECT_EQ(note->label, *c.note);
      EXPECT_EQ(note->style, ui::ForegroundStyle::secondary);
    }
    // Only time inside the hours counts, whatever the limits.
    EXPECT_TRUE(element("/#gray/#explanation")
                    ->label.ends_with(" Leaving and coming back doesn't reset this. Only time "
                                      "inside those hours counts."));
  }
}

TEST_F(RuleEditorViewTest, CustomDaysStayCustomUntilThePageChanges) {
  host(newSites);
  chooseOn("/#when/#days", 3);
  EXPECT_EQ(model->changes, 0);  // choosing "Custom" writes nothing
  EXPECT_TRUE(*model->showsCustomDays);
  EXPECT_EQ(element("/#when/#days")->value, "Custom");
  std::vector<std::string> boxes;
  for (Weekday day : weekdayAllCases) {
    const auto box = element("/#when/#dayBoxes/#" + std::string(rawValue(day)));
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->checked);
    boxes.push_back(box->label);
  }
  EXPECT_EQ(boxes, (std::vector<std::string>{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"}));
  EXPECT_FALSE(has("/#when/#daysNote"));

  // Unchecking every box, one press each, writes down to an empty set.
  for (Weekday day : weekdayAllCases) pressOn("/#when/#dayBoxes/#" + std::string(rawValue(day)));
  EXPECT_EQ(model->changes, 7);
  EXPECT_TRUE(model->settings->days.empty());
  EXPECT_EQ(element("/#when/#daysNote")->label, "No days are checked, so this never turns gray.");
  EXPECT_EQ(element("/#when/#days")->value, "Custom");

  // Checking Saturday and Sunday keeps "Custom" while the flag holds...
  pressOn("/#when/#dayBoxes/#saturday");
  pressOn("/#when/#dayBoxes/#sunday");
  EXPECT_EQ(model->settings->days, RuleEditor::weekends);
  EXPECT_EQ(element("/#when/#days")->value, "Custom");
  // ...and shows the preset after a page change clears it.
  model->showsCustomDays = false;
  settle();
  EXPECT_EQ(element("/#when/#days")->value, "Weekends");
  EXPECT_FALSE(has("/#when/#dayBoxes/#monday"));
}

TEST_F(RuleEditorViewTest, APresetClearsTheCustomFlagAndAnyOtherSetShowsCustom) {
  host(newSites);
  model->showsCustomDays = true;
  settle();
  chooseOn("/#when/#days", 2);
  EXPECT_EQ(model->settings->days, (Days{Weekday::saturday, Weekday::sunday}));
  EXPECT_FALSE(*model->showsCustomDays);
  EXPECT_EQ(element("/#when/#days")->value, "Weekends");

  host(with(newSites, [](auto& s) { s.days = RuleEditor::weekdays; }));
  EXPECT_EQ(element("/#when/#days")->value, "Weekdays");
  host(with(newSites, [](auto& s) { s.days = {Weekday::monday, Weekday::wednesday}; }));
  EXPECT_EQ(element("/#when/#days")->value, "Custom");
  EXPECT_TRUE(element("/#when/#dayBoxes/#wednesday")->checked);
  EXPECT_FALSE(element("/#when/#dayBoxes/#tuesday")->checked);
}

TEST_F(RuleEditorViewTest, TheLastLimitCannotBeSwitchedOff) {
  host(newSites);
  // The only limit's box takes no focus and no press.
  EXPECT_FALSE(view->focus("/#gray/#opens/#on"));
  view->press();
  settle();
  EXPECT_EQ(model->changes, 0);

  pressOn("/#gray/#minutes/#on");
  EXPECT_EQ(model->settings->trigger, limit(10, 3));
  EXPECT_TRUE(element("/#gray/#minutes/#on")->enabled);
  EXPECT_TRUE(element("/#gray/#opens/#on")->enabled);
  EXPECT_TRUE(element("/#gray/#minutes/#count")->enabled);
  EXPECT_EQ(element("/#gray/#explanation")->label,
            "Turns gray after 10 minutes on it or 3 opens, whichever comes first. Leaving and "
            "coming back doesn't reset this.");

  // Now the opens may go, which leaves the minutes as the only limit.
  pressOn("/#gray/#opens/#on");
  EXPECT_EQ(model->settings->trigger, limit(10, std::nullopt));
  EXPECT_FALSE(element("/#gray/#minutes/#on")->enabled);
  EXPECT_FALSE(element("/#gray/#opens/#count")->enabled);
  EXPECT_EQ(element("/#gray/#opens/#count")->label, "3 opens");
  EXPECT_EQ(element("/#gray/#explanation")->label,
            "Stays in color for 10 minutes on it, then turns gray. Leaving and coming back "
            "doesn't reset this.");
}

TEST_F(RuleEditorViewTest, SteppersStayInsideTheirRanges) {
  struct Case {
    const char* name;
    GrayTrigger trigger;
    StayGray stay;
    const char* stepper;
    int delta;  // arrow up is -1
    std::optional<SiteSettings> written;
    const char* label;
  };
  const auto base = [](GrayTrigger trigger, StayGray stay) {
    return settings(std::nullopt, weekdayAll(), trigger, stay);
  };
  const Case cases[] = {
      {"opens down to 1", limit(std::nullopt, 2), StayGray::untilLeave(), "/#gray/#opens/#count", 1,
       base(limit(std::nullopt, 1), StayGray::untilLeave()), "1 open"},
      {"opens below 1", limit(std::nullopt, 1), StayGray::untilLeave(), "/#gray/#opens/#count", 1,
       std::nullopt, "1 open"},
      {"opens above 50", limit(std::nullopt, 50), StayGray::untilLeave(), "/#gray/#opens/#count",
       -1, std::nullopt, "50 opens"},
      {"minutes up", limit(599, 3), StayGray::untilLeave(), "/#gray/#minutes/#count", -1,
       base(limit(600, 3), StayGray::untilLeave()), "600 minutes"},
      {"minutes above 600", limit(600, 3), StayGray::untilLeave(), "/#gray/#minutes/#count", -1,
       std::nullopt, "600 minutes"},
      {"minutes below 1", limit(1, 3), StayGray::untilLeave(), "/#gray/#minutes/#count", 1,
       std::nullopt, "1 minute"},
      {"stay down to 1", limit(std::nullopt, 3), StayGray::forMinutes(2), "/#stayGray/#stayMinutes",
       1, base(limit(std::nullopt, 3), StayGray::forMinutes(1)), "1 minute"},
      {"stay below 1", limit(std::nullopt, 3), StayGray::forMinutes(1), "/#stayGray/#stayMinutes",
       1, std::nullopt, "1 minute"},
      {"stay above 600", limit(std::nullopt, 3), StayGray::forMinutes(600),
       "/#stayGray/#stayMinutes", -1, std::nullopt, "600 minutes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host(base(c.trigger, c.stay));
    stepOn(c.stepper, c.delta);
    if (c.written) {
      EXPECT_EQ(model->changes, 1);
      EXPECT_EQ(*model->settings, *c.written);
    } else {
      EXPECT_EQ(model->changes, 0);
    }
    EXPECT_EQ(element(c.stepper)->label, c.label);
  }
  // The singular reaches the explanation too.
  host(base(limit(std::nullopt, 2), StayGray::untilLeave()));
  stepOn("/#gray/#opens/#count", 1);
  EXPECT_EQ(element("/#gray/#explanation")->label,
            "The first 1 open stay in color. The next one turns gray. Leaving and coming back "
            "doesn't reset this.");
}

TEST_F(RuleEditorViewTest, RightAwayAndBackStartsAgainAtThreeOpensAnHour) {
  host(bothLimits);
  chooseOn("/#gray/#limited", 0);
  EXPECT_EQ(model->settings->trigger, GrayTrigger::rightAway());
  EXPECT_FALSE(has("/#gray/#minutes/#on"));
  EXPECT_FALSE(has("/#gray/#period"));
  EXPECT_FALSE(has("/#gray/#explanation"));
  chooseOn("/#gray/#limited", 1);
  EXPECT_EQ(model->settings->trigger, limit(std::nullopt, 3, CountPeriod::hour));
  chooseOn("/#gray/#period", 1);
  EXPECT_EQ(model->settings->trigger, limit(std::nullopt, 3, CountPeriod::day));
  EXPECT_EQ(element("/#gray/#period")->value, "In a day");
  EXPECT_EQ(model->changes, 3);
}

TEST_F(RuleEditorViewTest, StayingForMinutesStartsAtTenAndKeepsItsMinutes) {
  host(newSites);
  chooseOn("/#stayGray/#stay", 1);
  EXPECT_EQ(model->settings->stayGray, StayGray::forMinutes(10));
  EXPECT_EQ(element("/#stayGray/#stayMinutes")->label, "10 minutes");
  stepOn("/#stayGray/#stayMinutes", -1);
  EXPECT_EQ(model->settings->stayGray, StayGray::forMinutes(11));
  EXPECT_EQ(model->changes, 2);

  host(stayFor25);
  chooseOn("/#stayGray/#stay", 1);
  EXPECT_EQ(model->changes, 0);
  EXPECT_EQ(element("/#stayGray/#stayMinutes")->label, "25 minutes");
  chooseOn("/#stayGray/#stay", 2);
  EXPECT_EQ(model->settings->stayGray, StayGray::untilChromeQuits());
  EXPECT_FALSE(has("/#stayGray/#stayMinutes"));
}

TEST_F(RuleEditorViewTest, AppsAreOfferedNoChoicesPerBrowsingSession) {
  host(newSites, true);
  EXPECT_EQ(choices("/#gray/#period"), (std::vector<std::string>{"In an hour", "In a day"}));
  EXPECT_EQ(
      choices("/#stayGray/#stay"),
      (std::vector<std::string>{"Until I leave the app",
                                "For a number of minutes, then color for the rest of that visit"}));
  EXPECT_EQ(element("/#stayGray/#stay")->value, "Until I leave the app");
  // Space runs through the offered choices only.
  pressOn("/#stayGray/#stay");
  pressOn("/#stayGray/#stay");
  EXPECT_EQ(model->settings->stayGray, StayGray::untilLeave());
  EXPECT_EQ(model->changes, 2);

  host(newSites);
  EXPECT_EQ(choices("/#gray/#period"),
            (std::vector<std::string>{"In an hour", "In a day", "Until I quit my browsers"}));
  EXPECT_EQ(
      choices("/#stayGray/#stay"),
      (std::vector<std::string>{"Until I leave the site",
                                "For a number of minutes, then color for the rest of that visit",
                                "Until I quit my browsers"}));
}

TEST_F(RuleEditorViewTest, AnEditTheHostRefusesShowsTheStoredSettingsAgain) {
  host(newSites);
  model->refuses = true;
  chooseOn("/#when/#allDay", 1);
  chooseOn("/#stayGray/#stay", 2);
  EXPECT_EQ(model->changes, 2);
  EXPECT_EQ(*model->settings, newSites);
  EXPECT_EQ(element("/#when/#allDay")->value, "All day");
  EXPECT_EQ(element("/#stayGray/#stay")->value, "Until I leave the site");
  EXPECT_FALSE(has("/#when/#from"));
}

}  // namespace
}  // namespace palewick
