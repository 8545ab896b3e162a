#include "Platform/Date.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace palewick {

std::string Date::debugText() const {
  if (!std::isfinite(seconds_)) return std::to_string(seconds_);
  const double unix = unixSeconds();
  const double whole = std::floor(unix);
  const auto milliseconds = static_cast<int>(std::lround((unix - whole) * 1000.0) % 1000);
  const auto time = static_cast<std::time_t>(whole);
  std::tm parts{};
  if (gmtime_r(&time, &parts) == nullptr) return std::to_string(seconds_);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", parts.tm_year + 1900,
                parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec,
                milliseconds);
  return text;
}

}  // namespace palewick
