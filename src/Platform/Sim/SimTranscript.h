#pragma once

// What happens on the simulated desktop, in order: the desktop's own events (an app launched, a
// notification posted) and every diagnostic line a client wrote. Scenario checks read the
// diagnostic lines; the simulator program prints everything as it happens. Main thread.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Date.h"

namespace palewick {

// A copy of the application over the simulated world; 0 is the desktop itself.
using ClientId = std::int32_t;
inline constexpr ClientId desktopClient = 0;

class SimTranscript {
 public:
  enum class Kind { event, diagnostic };
  struct Entry {
    Kind kind;
    ClientId client;
    Date wall;
    double uptime;
    std::string text;
  };
  using Sink = std::function<void(const Entry&)>;

  void event(Date wall, double uptime, std::string text);
  void diagnostic(ClientId client, Date wall, double uptime, std::string text);

  const std::vector<Entry>& entries() const { return entries_; }
  // The diagnostic lines of one client, or of every client for `desktopClient`.
  std::vector<std::string_view> diagnostics(ClientId client = desktopClient) const;

  // Called with each entry as it is added.
  void setSink(Sink sink) { sink_ = std::move(sink); }

 private:
  void add(Entry entry);
  std::vector<Entry> entries_;
  Sink sink_;
};

}  // namespace palewick
