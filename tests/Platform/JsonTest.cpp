#include "Platform/Json.h"

#include <gtest/gtest.h>

#include <limits>

namespace palewick::json {
namespace {

TEST(JsonTest, IntegerMembersAcceptOnlyIntegralNumbersThatFit) {
  struct Case {
    const char* document;
    std::optional<std::int64_t> expected;
  };
  const Case cases[] = {
      {R"({"n": 5})", 5},
      {R"({"n": -5})", -5},
      {R"({"n": 5.0})", 5},
      {R"({"n": 9223372036854775807})", std::numeric_limits<std::int64_t>::max()},
      {R"({"n": -9223372036854775808})", std::numeric_limits<std::int64_t>::min()},
      {R"({"n": 9223372036854775808})", std::nullopt},
      {R"({"n": 1e30})", std::nullopt},
      {R"({"n": 1.5})", std::nullopt},
      {R"({"n": "1"})", std::nullopt},
      {R"({"n": true})", std::nullopt},
      {R"({"n": [1]})", std::nullopt},
  };
  for (const auto& c : cases) {
    const Value document = parse(c.document);
    if (c.expected) {
      EXPECT_EQ(requiredInteger(document, "n"), *c.expected) << c.document;
    } else {
      EXPECT_THROW(requiredInteger(document, "n"), JsonError) << c.document;
    }
  }
}

TEST(JsonTest, NumberMembersAcceptIntegersAndFractions) {
  EXPECT_EQ(requiredNumber(parse(R"({"n": 5})"), "n"), 5.0);
  EXPECT_EQ(requiredNumber(parse(R"({"n": 5.5})"), "n"), 5.5);
  EXPECT_THROW(requiredNumber(parse(R"({"n": "5"})"), "n"), JsonError);
  EXPECT_THROW(requiredNumber(parse(R"({"n": false})"), "n"), JsonError);
  EXPECT_THROW(requiredNumber(parse(R"({"n": 1e999})"), "n"), JsonError);
  EXPECT_THROW(requiredNumber(parse(R"({"n": -1e999})"), "n"), JsonError);
}

TEST(JsonTest, NullReadsAsAbsentAndRequiredMembersMustBePresent) {
  const Value document = parse(R"({"a": null, "b": "x", "extra": {"ignored": 1}})");
  EXPECT_EQ(optionalString(document, "a"), std::nullopt);
  EXPECT_EQ(optionalString(document, "missing"), std::nullopt);
  EXPECT_EQ(optionalString(document, "b"), "x");
  EXPECT_THROW(requiredString(document, "a"), JsonError);
  EXPECT_THROW(requiredString(document, "missing"), JsonError);
  EXPECT_THROW(optionalBool(document, "b"), JsonError);
  EXPECT_THROW(requiredString(parse("[1]"), "b"), JsonError);
}

TEST(JsonTest, WordsMustBeOneOfTheList) {
  enum class Period { hour, day };
  static constexpr std::array<Word<Period>, 2> words{
      {{"hour", Period::hour}, {"day", Period::day}}};
  EXPECT_EQ(asWord(parse(R"("day")"), words, "period"), Period::day);
  EXPECT_THROW(asWord(parse(R"("Day")"), words, "period"), JsonError);
  EXPECT_THROW(asWord(parse("1"), words, "period"), JsonError);
  EXPECT_EQ(wordText(Period::hour, words), "hour");
}

TEST(JsonTest, MalformedDocumentsAreErrors) {
  for (const char* bytes : {"", "{", "{\"a\": 1,}", "[1 2]", "\"\xff\"", "nul", "{} {}"}) {
    EXPECT_THROW(parse(bytes), JsonError) << bytes;
  }
}

TEST(JsonTest, WritingIsPrettySortedAndShortest) {
  Value document = Value::object();
  document["zeta"] = 1;
  document["alpha"] = 0.1;
  document["mid"] = Value::array({2.5, -3, 1e300});
  EXPECT_EQ(
      write(document),
      "{\n  \"alpha\": 0.1,\n  \"mid\": [\n    2.5,\n    -3,\n    1e+300\n  ],\n  \"zeta\": 1\n}");
}

TEST(JsonTest, DoublesReadBackAsTheSameDoubles) {
  for (double value :
       {0.1, 1.0 / 3.0, 6.02214076e23, -1e-300, 788918400.123456789,
        std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min()}) {
    Value document = {{"t", value}};
    EXPECT_EQ(requiredNumber(parse(write(document)), "t"), value);
  }
}

TEST(JsonTest, NonFiniteNumbersCannotBeWritten) {
  Value document = {{"a", Value::array({1.0, std::numeric_limits<double>::infinity()})}};
  EXPECT_THROW(write(document), JsonError);
  EXPECT_THROW(write(Value(std::nan(""))), JsonError);
}

TEST(JsonTest, TextThatIsNotUtf8CannotBeWritten) {
  EXPECT_THROW(write(Value(std::string("\xC3"))), JsonError);
}

}  // namespace
}  // namespace palewick::json
