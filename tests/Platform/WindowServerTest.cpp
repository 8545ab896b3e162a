#include "Platform/WindowServer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

namespace palewick {
namespace {

TEST(WindowServerTest, BoundsDictionaryDecodesOnlyWithFourNumbers) {
  using plist::Dictionary;
  using plist::Value;
  struct Case {
    const char* name;
    Value value;
    std::optional<Rect> expected;
  };
  const Dictionary full{
      {"X", Value{1.5}}, {"Y", Value{-2.0}}, {"Width", Value{30.0}}, {"Height", Value{40.25}}};
  auto with = [&](const char* key, Value value) {
    Dictionary d = full;
    d.insert_or_assign(key, std::move(value));
    return Value{d};
  };
  auto without = [&](const char* key) {
    Dictionary d = full;
    d.erase(key);
    return Value{d};
  };
  const Case cases[] = {
      {"four floating numbers", Value{full}, Rect(1.5, -2, 30, 40.25)},
      {"integers", with("Width", Value{std::int64_t{30}}), Rect(1.5, -2, 30, 40.25)},
      {"extra keys are ignored", with("Depth", Value{std::string("deep")}),
       Rect(1.5, -2, 30, 40.25)},
      {"negative size kept as given", with("Width", Value{-30.0}), Rect(1.5, -2, -30, 40.25)},
      {"no height", without("Height"), std::nullopt},
      {"no x", without("X"), std::nullopt},
      {"height as text", with("Height", Value{std::string("40")}), std::nullopt},
      {"y as a truth value", with("Y", Value{true}), std::nullopt},
      {"width as a dictionary", with("Width", Value{Dictionary{}}), std::nullopt},
      {"lower-case key",
       Value{Dictionary{
           {"x", Value{1.0}}, {"Y", Value{1.0}}, {"Width", Value{1.0}}, {"Height", Value{1.0}}}},
       std::nullopt},
      {"empty dictionary", Value{Dictionary{}}, std::nullopt},
      {"text", Value{std::string("{{0, 0}, {1, 1}}")}, std::nullopt},
      {"array", Value{plist::Array{Value{1.0}, Value{2.0}, Value{3.0}, Value{4.0}}}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rectFromDictionary(c.value), c.expected) << c.name;
  }

  const auto nan = rectFromDictionary(with("Height", Value{std::nan("")}));
  ASSERT_TRUE(nan.has_value());
  EXPECT_TRUE(std::isnan(nan->size.height));
}

TEST(WindowServerTest, BoundsDictionaryRoundTrips) {
  for (const Rect& rect : {Rect(0, 0, 0, 0), Rect(-1440.5, 25.25, 1e6, -3)}) {
    const auto decoded = rectFromDictionary(plist::Value{dictionaryFromRect(rect)});
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->origin, rect.origin);
    EXPECT_EQ(decoded->size, rect.size);
  }
}

}  // namespace
}  // namespace palewick
