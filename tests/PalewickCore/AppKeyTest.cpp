#include "PalewickCore/AppKey.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace palewick {
namespace {

TEST(AppKeyTest, MakeAcceptsOnlyBundleIdentifierCharactersUnchanged) {
  struct Case {
    std::string bundleID;
    std::optional<std::string> key;
  };
  const Case cases[] = {
      {"com.apple.Safari", "app:com.apple.Safari"},
      {"org.my-app_2.X", "app:org.my-app_2.X"},
      {"", std::nullopt},
      {" com.apple.Safari", std::nullopt},
      {"com.apple.Safari\n", std::nullopt},
      {"com.äpple.Safari", std::nullopt},
      {"com/apple", std::nullopt},
      {"app:com.apple.Safari", std::nullopt},
      {std::string("com\0apple", 9), std::nullopt},
      {"\xFF\xFE", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AppKey::make(c.bundleID), c.key) << c.bundleID;
  }
}

TEST(AppKeyTest, BundleIDStripsThePrefixOfAppKeysOnly) {
  EXPECT_EQ(AppKey::bundleID("app:com.apple.Safari"), "com.apple.Safari");
  EXPECT_EQ(AppKey::bundleID("app:"), "");
  EXPECT_EQ(AppKey::bundleID("a.b.c"), std::nullopt);
  EXPECT_EQ(AppKey::bundleID("App:x"), std::nullopt);
  EXPECT_TRUE(AppKey::isApp("app:"));
  EXPECT_FALSE(AppKey::isApp("ap"));
}

}  // namespace
}  // namespace palewick
