#pragma once

// The failure of a system service that reports itself with one sentence for the user, such as
// the login-item service or the software-update controller: `what()` is that localized
// description, ready to follow a log line's fixed text. Any thread.

#include <stdexcept>

namespace palewick {

class PlatformError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace palewick
