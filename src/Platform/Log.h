#pragma once

// Diagnostics: single lines of UTF-8 text without levels. Main thread.

#include <string_view>

namespace palewick {

class Log {
 public:
  virtual ~Log() = default;
  // `text` is one line without its newline; the newline is added.
  virtual void line(std::string_view text) = 0;
};

// Writes each line to standard error in one write, so lines of concurrent writers never mix.
class StandardErrorLog final : public Log {
 public:
  void line(std::string_view text) override;
};

}  // namespace palewick
