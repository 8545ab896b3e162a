#include "Support/RecordingLog.h"

namespace palewick {

void RecordingLog::line(std::string_view text) { lines_.emplace_back(text); }

bool RecordingLog::contains(std::string_view fragment) const {
  for (const auto& line : lines_) {
    if (line.find(fragment) != std::string::npos) return true;
  }
  return false;
}

}  // namespace palewick
