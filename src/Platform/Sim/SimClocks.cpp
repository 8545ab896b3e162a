#include "Platform/Sim/SimClocks.h"

#include <algorithm>

namespace palewick {

SimClocks::SimClocks() : calendar_(Calendar::make("UTC", "en_US_POSIX")) {}

std::optional<Date> SimClocks::bootTime() const {
  if (!bootTimeAvailable_) return std::nullopt;
  return bootTime_;
}

void SimClocks::start(Date wall, double uptime, const std::string& zone) {
  setTimeZone(zone);
  awake_ = uptime;
  setWall(wall);
  awakeAtBoot_ = 0;
  bootTime_ = wall - uptime;
}

void SimClocks::runUntil(double awake) {
  while (awake_ < awake) moveToward(awake);
}

double SimClocks::moveToward(double awake) {
  if (awake <= awake_) return awake_;
  if (pacer_) awake = std::clamp(pacer_(awake), awake_, awake);
  awake_ = awake;
  return awake_;
}

void SimClocks::reboot() {
  awakeAtBoot_ = awake_;
  bootTime_ = now();
}

void SimClocks::setTimeZone(const std::string& zone) {
  calendar_ = Calendar::make(zone, locale_, "");
  zone_ = zone;
}

void SimClocks::setLocale(const std::string& locale) {
  calendar_ = Calendar::make(zone_, locale, "");
  locale_ = locale;
}

}  // namespace palewick
