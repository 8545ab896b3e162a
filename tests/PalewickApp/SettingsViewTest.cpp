#include "PalewickApp/SettingsView.h"

#include <gtest/gtest.h>

#include <iostream>

#include "SettingsCopy.h"

namespace palewick {
namespace {

using testing::SettingsCopy;

TEST(SettingsViewTest, Dump) {
  SettingsCopy copy;
  copy.rules(SettingsCopy::grayRightAway);
  copy.browser(SettingsCopy::chrome, SettingsCopy::Permission::allowed, "https://example.org/");
  copy.start();
  copy.show();
  for (const auto& e : copy.elements()) {
    std::cout << e.key << " | " << e.role << " | " << e.label << " | " << e.value << " | "
              << e.enabled << e.checked << " | " << e.frame.origin.x << "," << e.frame.origin.y
              << " " << e.frame.size.width << "x" << e.frame.size.height << " | " << e.help << "\n";
  }
  std::cout << copy.driver->text(copy.title()) << "\n";
  std::cout << copy.window().frame().origin.x << "," << copy.window().frame().origin.y << " "
            << copy.window().frame().size.width << "x" << copy.window().frame().size.height << "\n";
}

}  // namespace
}  // namespace palewick
