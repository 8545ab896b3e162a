#include "Platform/Sim/SimMainBundle.h"

namespace palewick {

SimMainBundle::SimMainBundle()
    : identifier_(defaultIdentifier),
      location_(appIn("/Applications")),
      info_(plist::Dictionary{{"CFBundleIdentifier", {std::string(defaultIdentifier)}},
                              {"CFBundleShortVersionString", {std::string("1.0")}},
                              {"CFBundleVersion", {std::string("1")}}}) {}

std::filesystem::path SimMainBundle::appIn(const std::filesystem::path& folder) {
  return folder / "Palewick.app";
}

}  // namespace palewick
