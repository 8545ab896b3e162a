#include "PalewickApp/DaysOffEditor.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "SettingsPageTest.h"

namespace palewick {
namespace {

class DaysOffEditorTest : public testing::SettingsPageTest {
 protected:
  // The texts of the "Your days off" section, top to bottom.
  std::vector<std::string> listed() {
    std::vector<std::string> seen;
    for (const auto& e : elements()) {
      if (e.role == "text" && e.key.starts_with("/1/")) seen.push_back(e.label);
    }
    return seen;
  }
  std::string value(const char* label) {
    const auto e = driver.find(title, label);
    return e ? e->value : "(none)";
  }
  // The start of that day in the copy's calendar, as the date picker hands it over.
  Date day(long year, long month, long dayOfMonth) {
    return *desktop.clocks().current().date(year, month, dayOfMonth);
  }
  void add(const std::string& name, Date date, bool everyYear) {
    driver.type(title, "Name", name);
    driver.setDate(title, "Date", date);
    driver.choose(title, "Repeats", everyYear ? 1 : 0);
    driver.press(title, "Add day off");
  }
};

TEST_F(DaysOffEditorTest, DaysOffAreAddedAndRemovedThroughTheRulesFile) {
  writeRules(RuleSet::fresh());
  show<DaysOffEditor>();
  EXPECT_EQ(listed(), std::vector<std::string>{"No days off yet."});
  EXPECT_EQ(value("Repeats"), "Every year");

  add("  Christmas ", day(2026, 12, 25), true);
  ASSERT_EQ(storedRules().daysOff.size(), 1u);
  const DayOff christmas = storedRules().daysOff[0];
  EXPECT_EQ(christmas, DayOff(christmas.id, "Christmas", 12, 25));
  EXPECT_EQ(listed(), (std::vector<std::string>{"Christmas", "December 25, every year"}));
  // The name is cleared; the date and the choice stay for the next day off.
  EXPECT_EQ(value("Name"), "");
  EXPECT_EQ(value("Date"), "Dec 25, 2026");
  EXPECT_EQ(value("Repeats"), "Every year");

  // A blank name is added as an empty one and listed as "Day off"; a single day has its year.
  add("   ", day(2026, 12, 31), false);
  ASSERT_EQ(storedRules().daysOff.size(), 2u);
  const DayOff single = storedRules().daysOff[1];
  EXPECT_EQ(single, DayOff(single.id, "", 12, 31, 2026));
  EXPECT_EQ(listed(), (std::vector<std::string>{"Christmas", "December 25, every year", "Day off",
                                                "December 31, 2026"}));

  pressNth("Remove", 0);
  EXPECT_EQ(storedRules().daysOff, std::vector<DayOff>{single});
  EXPECT_EQ(listed(), (std::vector<std::string>{"Day off", "December 31, 2026"}));
  pressNth("Remove", 0);
  EXPECT_TRUE(storedRules().daysOff.empty());
  EXPECT_EQ(listed(), std::vector<std::string>{"No days off yet."});
}

TEST_F(DaysOffEditorTest, RemoveTakesOnlyTheDayOffOfItsRow) {
  RuleSet rules = RuleSet::fresh();
  const DayOff first(Uuid::random(), "Holiday", 8, 1);
  const DayOff twin(Uuid::random(), "Holiday", 8, 1);
  const DayOff trip(Uuid::random(), "Trip", 12, 25, 2026);
  for (const auto& d : {first, twin, trip}) rules.addDayOff(d);
  writeRules(rules);
  show<DaysOffEditor>();
  EXPECT_EQ(listed(),
            (std::vector<std::string>{"Holiday", "August 1, every year", "Holiday",
                                      "August 1, every year", "Trip", "December 25, 2026"}));

  pressNth("Remove", 1);
  EXPECT_EQ(storedRules().daysOff, (std::vector<DayOff>{first, trip}));
  EXPECT_EQ(listed(), (std::vector<std::string>{"Holiday", "August 1, every year", "Trip",
                                                "December 25, 2026"}));
}

// The date text is the locale's own: the wide month and the day in its order, then ", every
// year"; a single day in the long date style.
TEST_F(DaysOffEditorTest, ADayOffIsNamedInTheLocalesOwnWords) {
  struct Case {
    const char* locale;
    const char* everyYear;
    const char* single;
  };
  const Case cases[] = {
      {"en_US", "December 25, every year", "December 25, 2026"},
      {"de_DE", "25. Dezember, every year", "25. Dezember 2026"},
      {"fr_FR", "25 d\u00e9cembre, every year", "25 d\u00e9cembre 2026"},
      {"ja_JP", "12\u670825\u65e5, every year", "2026\u5e7412\u670825\u65e5"},
  };
  writeRules(RuleSet::fresh());
  show<DaysOffEditor>();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    desktop.clocks().setLocale(c.locale);
    add("Christmas", day(2026, 12, 25), true);
    add("Christmas", day(2026, 12, 25), false);
    EXPECT_EQ(listed(),
              (std::vector<std::string>{"Christmas", c.everyYear, "Christmas", c.single}));
    const auto stored = storedRules().daysOff;
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].year, std::nullopt);
    EXPECT_EQ(stored[1].year, 2026);
    pressNth("Remove", 0);
    pressNth("Remove", 0);
  }
}

TEST_F(DaysOffEditorTest, TheTwentyNinthOfFebruaryOfEveryYearStaysItself) {
  const DayOff leapDay(Uuid::random(), "Leap day", 2, 29);
  const struct {
    const char* zone;
    const char* locale;
    const char* text;
  } cases[] = {
      {"Europe/Berlin", "en_US", "February 29, every year"},
      {"Pacific/Kiritimati", "de_DE", "29. Februar, every year"},
      {"America/Los_Angeles", "en_GB", "29 February, every year"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DaysOffEditor::describe(leapDay, Calendar::make(c.zone, c.locale)), c.text)
        << c.locale;
  }
}

// A save that is refused (the rules file cannot be written, or was written by a newer version)
// leaves the list, the form and the file as they were.
TEST_F(DaysOffEditorTest, ARefusedSaveChangesNothing) {
  for (const bool newerFile : {false, true}) {
    SCOPED_TRACE(newerFile ? "newer rules file" : "failing write");
    window.reset();
    model.reset();
    controller.reset();
    if (newerFile) {
      files.heal();
      files.writeFileAtomically(rulesFile, R"({"schemaVersion": 4, "sites": []})");
    } else {
      RuleSet rules = RuleSet::fresh();
      rules.addDayOff(DayOff(Uuid::random(), "Trip", 12, 25, 2026));
      writeRules(rules);
    }
    show<DaysOffEditor>();
    EXPECT_EQ(model->problem().has_value(), newerFile);
    const std::string before = bytes(rulesFile);
    const auto shown = listed();
    if (!newerFile) {
      files.fail(FailingFileSystem::Operation::write);
      pressNth("Remove", 0);
      EXPECT_EQ(listed(), shown);
    }
    add("Christmas", day(2026, 12, 25), true);
    EXPECT_EQ(listed(), shown);
    EXPECT_EQ(value("Name"), "Christmas");
    EXPECT_EQ(bytes(rulesFile), before);
  }
}

}  // namespace
}  // namespace palewick
