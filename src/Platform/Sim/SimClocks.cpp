#include "Platform/Sim/SimClocks.h"

namespace palewick {

SimClocks::SimClocks() : calendar_(Calendar::make("UTC", "en_US_POSIX")) {}

std::optional<Date> SimClocks::bootTime() const {
  if (!bootTimeAvailable_) return std::nullopt;
  return bootTime_;
}

void SimClocks::start(Date wall, double uptime, const std::string& zone) {
  setTimeZone(zone);
  wall_ = wall;
  uptime_ = uptime;
  bootTime_ = wall - uptime;
}

void SimClocks::runUntil(double awake) {
  if (awake <= uptime_) return;
  wall_ += awake - uptime_;
  uptime_ = awake;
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
