#pragma once

// The per-day usage record behind the statistics: for every local day, per rule key, the
// seconds on screen and gray, the visits and what the user did after a site turned gray, plus
// the day's unobserved seconds, when the history began and how the last run ended. A value
// owned by the usage recorder and changed on the main thread only; the summary reads copies.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "PalewickCore/LocalDays.h"
#include "Platform/Date.h"

namespace palewick {

struct UsageHistory {
  static constexpr std::int64_t currentSchemaVersion = 1;
  // Local days that retention keeps, today included.
  static constexpr std::int64_t keptDays = 400;

  enum class StopReason { userQuit, shutdown };

  // One rule key on one day.
  struct Totals {
    double seconds = 0;
    double graySeconds = 0;  // the part of `seconds` spent gray
    std::int64_t visits = 0;
    std::int64_t grayLeft = 0;
    std::int64_t grayStayed = 0;

    bool isZero() const;
    bool operator==(const Totals&) const = default;
  };

  // One local day, keyed by rule key.
  struct Day {
    std::unordered_map<std::string, Totals> sites;
    double unobservedSeconds = 0;
    bool operator==(const Day&) const = default;
  };

  struct Stop {
    Date time;
    StopReason reason = StopReason::userQuit;
    bool operator==(const Stop&) const = default;
  };

  struct Run {
    Date lastAlive;
    std::optional<Stop> stop;  // absent while running and after a crash
    bool operator==(const Run&) const = default;
  };

  std::int64_t schemaVersion = currentSchemaVersion;
  std::optional<Date> began;
  std::optional<Run> lastRun;
  std::unordered_map<std::string, Day> days;  // by day key

  // Whether the history holds trustworthy data for the whole local day that begins at
  // `dayStarting`: it had begun by then and at most an hour of the day went unobserved.
  bool covers(Date dayStarting, const LocalDays& local) const;
  // The same for the day whose key (LocalDays::key of its start) the caller knows.
  bool covers(Date dayStarting, const std::string& dayKey) const;

  // An empty history beginning at `at` that still knows how the last run ended.
  UsageHistory cleared(Date at) const;

  // The totals of `ruleKey` on day `on`, created (with the day) when missing.
  Totals& totals(const std::string& ruleKey, const std::string& on);

  // Calls `change` on the totals of `ruleKey` on day `on`; the entry stays even when left at
  // zero (the file leaves such entries out).
  template <typename Change>
  void update(const std::string& ruleKey, const std::string& on, Change&& change) {
    change(totals(ruleKey, on));
  }

  // Adds the span [from, to), cut at local midnights, to the days' unobserved seconds.
  void addUnobserved(Date from, Date to, const LocalDays& local);

  // Keeps today and the days before it up to `keptDays` in all, and any day dated later.
  void prune(Date now, const LocalDays& local);

  bool operator==(const UsageHistory&) const = default;
};

}  // namespace palewick
