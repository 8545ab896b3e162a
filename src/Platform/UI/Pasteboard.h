#pragma once

// The general pasteboard, plain text only: copy replaces its contents, paste reads them. One per
// simulated desktop, shared by every window of the application. Main thread only.

#include <optional>
#include <string>

namespace palewick::ui {

class Pasteboard {
 public:
  void clearContents() { text_.reset(); }
  void setString(std::string text) { text_ = std::move(text); }
  std::optional<std::string> string() const { return text_; }

 private:
  std::optional<std::string> text_;
};

}  // namespace palewick::ui
