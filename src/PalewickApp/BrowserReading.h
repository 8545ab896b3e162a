#pragma once

// What one probe of a browser gives: its windows, a refusal of automation, or no answer this
// time. A plain value; any thread.

#include <vector>

#include "PalewickApp/ProbedWindow.h"

namespace palewick {

struct BrowserReading {
  enum class Kind {
    windows,     // the browser answered; `list` holds its windows (possibly none)
    notAllowed,  // the user has not allowed this program to automate it
    noAnswer,    // cooling down, no script object, or the run failed otherwise
  };

  Kind kind = Kind::noAnswer;
  std::vector<ProbedWindow> list = {};  // only for `windows`

  static BrowserReading windows(std::vector<ProbedWindow> list) {
    return {.kind = Kind::windows, .list = std::move(list)};
  }
  static BrowserReading notAllowed() { return {.kind = Kind::notAllowed}; }
  static BrowserReading noAnswer() { return {.kind = Kind::noAnswer}; }
};

}  // namespace palewick
