#include "Platform/AppleEvents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace palewick {
namespace {

using D = EventDescriptor;

TEST(EventDescriptorTest, Int32ValueCoercesWhatFitsAndGivesZeroOtherwise) {
  struct Case {
    const char* name;
    D descriptor;
    std::int32_t expected;
  };
  const Case cases[] = {
      {"integer", D::integer(-42), -42},
      {"largest", D::integer(2147483647), 2147483647},
      {"smallest", D::integer(-2147483648LL), -2147483647 - 1},
      {"one beyond", D::integer(2147483648LL), 0},
      {"far beyond", D::integer(std::int64_t{1} << 40), 0},
      {"real", D::real(12.4), 12},
      {"half to even", D::real(2.5), 2},
      {"negative real", D::real(-7.6), -8},
      {"real beyond", D::real(3e9), 0},
      {"not a number", D::real(std::nan("")), 0},
      {"infinity", D::real(std::numeric_limits<double>::infinity()), 0},
      {"decimal text", D::text("1234"), 1234},
      {"signed texts", D::text("-17"), -17},
      {"plus sign", D::text("+17"), 17},
      {"two signs", D::text("+-17"), 0},
      {"text beyond", D::text("99999999999"), 0},
      {"trailing letters", D::text("12px"), 0},
      {"blank", D::text(" 12"), 0},
      {"empty text", D::text(""), 0},
      {"sign only", D::text("-"), 0},
      {"missing value", D::missingValue(), 0},
      {"list", D::list({D::integer(5)}), 0},
  };
  for (const Case& each : cases) {
    EXPECT_EQ(each.descriptor.int32Value(), each.expected) << each.name;
  }
}

TEST(EventDescriptorTest, StringValueOfTextsAndIntegersOnly) {
  EXPECT_EQ(D::text("https://a.example/").stringValue(), "https://a.example/");
  EXPECT_EQ(D::text("").stringValue(), "");
  EXPECT_EQ(D::integer(-3).stringValue(), "-3");
  EXPECT_EQ(D::missingValue().stringValue(), std::nullopt);
  EXPECT_EQ(D::real(1.5).stringValue(), std::nullopt);
  EXPECT_EQ(D::list({D::text("a")}).stringValue(), std::nullopt);
}

TEST(EventDescriptorTest, ListItemsAreOneBasedAndMayBeUnavailable) {
  const D inner = D::list({D::integer(1)});
  const D list = D::list({D::text("a"), std::nullopt, inner});
  EXPECT_EQ(list.numberOfItems(), 3);
  EXPECT_EQ(list.descriptorAtIndex(1), D::text("a"));
  EXPECT_EQ(list.descriptorAtIndex(2), std::nullopt);
  EXPECT_EQ(list.descriptorAtIndex(3), inner);
  EXPECT_EQ(list.descriptorAtIndex(0), std::nullopt);
  EXPECT_EQ(list.descriptorAtIndex(4), std::nullopt);
  EXPECT_EQ(list.descriptorAtIndex(-1), std::nullopt);
  EXPECT_EQ(D::text("abc").numberOfItems(), 0);
  EXPECT_EQ(D::text("abc").descriptorAtIndex(1), std::nullopt);
  EXPECT_EQ(D::list({}).numberOfItems(), 0);

  const D copy = list;  // copies share their items and compare equal
  EXPECT_EQ(copy, list);
  EXPECT_NE(D::list({D::integer(1)}), D::list({D::text("1")}));
}

}  // namespace
}  // namespace palewick
