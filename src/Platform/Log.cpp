#include "Platform/Log.h"

#include <unistd.h>

#include <cerrno>
#include <string>

namespace palewick {

void StandardErrorLog::line(std::string_view text) {
  std::string buffer;
  buffer.reserve(text.size() + 1);
  buffer.append(text);
  buffer.push_back('\n');
  const char* next = buffer.data();
  std::size_t left = buffer.size();
  // One write for the whole line; the loop only finishes a write the kernel cut short.
  while (left > 0) {
    const ssize_t written = ::write(STDERR_FILENO, next, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      return;  // Nowhere left to report a failing diagnostics stream.
    }
    next += written;
    left -= static_cast<std::size_t>(written);
  }
}

}  // namespace palewick
