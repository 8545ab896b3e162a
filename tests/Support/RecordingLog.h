#pragma once

// A log that keeps its lines for tests to read back.

#include <string>
#include <vector>

#include "Platform/Log.h"

namespace palewick {

class RecordingLog final : public Log {
 public:
  void line(std::string_view text) override;
  const std::vector<std::string>& lines() const { return lines_; }
  bool contains(std::string_view fragment) const;
  void clear() { lines_.clear(); }

 private:
  std::vector<std::string> lines_;
};

}  // namespace palewick
