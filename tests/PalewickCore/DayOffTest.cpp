#include "PalewickCore/DayOff.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "PalewickCore/RuleError.h"

namespace palewick {
namespace {

TEST(DayOffTest, ValidateRefusesDatesThatDoNotExist) {
  struct Case {
    std::int64_t month;
    std::int64_t day;
    std::optional<std::int64_t> year;
    bool real;
  };
  const Case cases[] = {
      {2, 29, std::nullopt, true},   {2, 29, 2023, false},
      {2, 29, 2024, true},           {2, 29, 1900, false},
      {2, 29, 2000, true},           {4, 31, std::nullopt, false},
      {4, 30, std::nullopt, true},   {12, 31, 2025, true},
      {13, 1, std::nullopt, false},  {0, 1, std::nullopt, false},
      {1, 0, std::nullopt, false},   {1, 32, std::nullopt, false},
      {-1, -1, std::nullopt, false}, {INT64_MAX, INT64_MAX, INT64_MIN, false},
      {1, 1, INT64_MAX, false},      {2, 29, 1600, true},
      {2, 29, 2100, false},          {1, 1, 0, false},
      {6, 31, 2025, false},          {INT64_MIN, 1, std::nullopt, false},
  };
  for (const auto& c : cases) {
    const DayOff dayOff{Uuid::random(), "Holiday", c.month, c.day, c.year};
    if (c.real) {
      EXPECT_NO_THROW(dayOff.validate()) << c.month << "/" << c.day;
    } else {
      try {
        dayOff.validate();
        ADD_FAILURE() << c.month << "/" << c.day << " passed";
      } catch (const RuleError& error) {
        EXPECT_EQ(error, RuleError::invalidSettings("Holiday is not a real date."));
      }
    }
  }
}

TEST(DayOffTest, TheMessageBeginsWithTheNameEvenWhenItIsEmpty) {
  try {
    DayOff{Uuid::random(), "", 4, 31}.validate();
    FAIL();
  } catch (const RuleError& error) {
    EXPECT_EQ(error.sentence(), " is not a real date.");
  }
}

}  // namespace
}  // namespace palewick
