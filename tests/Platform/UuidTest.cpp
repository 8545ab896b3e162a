#include "Platform/Uuid.h"

#include <gtest/gtest.h>

#include <set>

namespace palewick {
namespace {

TEST(UuidTest, RandomIdentifiersAreVersionFourUpperCaseAndDistinct) {
  std::set<Uuid> seen;
  for (int i = 0; i < 100; ++i) {
    const Uuid id = Uuid::random();
    const std::string text = id.text();
    ASSERT_EQ(text.size(), 36u);
    EXPECT_EQ(text[14], '4') << text;
    EXPECT_NE(std::string("89AB").find(text[19]), std::string::npos) << text;
    for (char c : text) EXPECT_TRUE(c == '-' || std::isdigit(c) || (c >= 'A' && c <= 'F')) << text;
    EXPECT_TRUE(seen.insert(id).second);
  }
}

TEST(UuidTest, TextRoundTrips) {
  const Uuid id = Uuid::random();
  EXPECT_EQ(Uuid::parse(id.text()), id);
  EXPECT_EQ(Uuid::parse("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d")->text(),
            "0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D");
}

TEST(UuidTest, ParsingRefusesAnythingButTheDashedForm) {
  for (const char* text :
       {"", "0A1B2C3D4E5F4A6B8C7D9E0F1A2B3C4D", "0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4",
        "0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4DD", "0A1B2C3D_4E5F-4A6B-8C7D-9E0F1A2B3C4D",
        "0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4G", "{0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C}",
        " 0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4"}) {
    EXPECT_FALSE(Uuid::parse(text).has_value()) << text;
  }
  // The length is right, but the text ends early for a reader of NUL-terminated texts.
  EXPECT_FALSE(Uuid::parse(std::string("0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4\0", 36)));
}

}  // namespace
}  // namespace palewick
