#include "Platform/TimestampedLog.h"

#include <cstdio>

namespace palewick {

std::string TimestampedLog::prefix(Date date, const Calendar& calendar) {
  const auto parts = calendar.components(date);
  if (!parts) return "--:--:-- ";
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d ", parts->hour, parts->minute, parts->second);
  return text;
}

void TimestampedLog::line(std::string_view text) {
  std::string whole = prefix(clock_.now(), calendar_.current());
  whole.append(text);
  out_.line(whole);
}

}  // namespace palewick
