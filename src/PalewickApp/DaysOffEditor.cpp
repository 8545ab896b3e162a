#include "PalewickApp/DaysOffEditor.h"

#include <utility>
#include <vector>

namespace palewick {

namespace {

// The year a day of every year is placed in to be named: a leap year.
constexpr long yearOfEveryYear = 2000;

}  // namespace

std::string DaysOffEditor::describe(const DayOff& day, const Calendar& calendar) {
  const auto date = calendar.date(day.year.value_or(yearOfEveryYear), day.month, day.day);
  if (!date) return {};
  if (!day.year) return calendar.monthDayText(*date) + ", every year";
  return calendar.longDateText(*date);
}

void DaysOffEditor::remove(SettingsModel& model, const Uuid& id) {
  model.save([&](RuleSet& rules) { rules.removeDayOff(id); });
}

ui::View DaysOffEditor::body() const {
  using namespace ui;
  const Calendar calendar = model_.services().calendar.current();

  SettingsModel& model = model_;
  std::vector<ui::View> days;
  if (model.rules->daysOff.empty()) {
    days.push_back(text("No days off yet.").foregroundStyle(ForegroundStyle::secondary));
  }
  for (const DayOff& day : model.rules->daysOff) {
    const Uuid id = day.id;
    days.push_back(
        hstack(VerticalAlignment::center, std::nullopt,
               {text(day.name.empty() ? "Day off" : day.name), spacer(),
                text(describe(day, calendar)).foregroundStyle(ForegroundStyle::secondary),
                button("Remove", [&model, id] { remove(model, id); })})
            .id(id.text()));
  }

  return form({
      section({},
              {
                  text("Days off").font(Font::title2),
                  text("On a day off, every site and app stays in color on every display. Keep "
                       "gray and Gray this window still work.")
                      .foregroundStyle(ForegroundStyle::secondary),
              }),
      section("Your days off", std::move(days)),
      section(
          "Add a day off",
          {
              textField("Name", model.dayOffName.binding(), "Christmas"),
              datePicker("Date", model.dayOffDate.binding(), DatePickerComponents::date, calendar),
              picker<bool>("Repeats", model.dayOffEveryYear.binding(),
                           {{"This year only", false}, {"Every year", true}})
                  .pickerStyle(PickerStyle::segmented),
              button("Add day off", [&model] { model.addTypedDayOff(); }),
          }),
  });
}

}  // namespace palewick
