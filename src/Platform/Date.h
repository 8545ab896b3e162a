#pragma once

// A point in time: seconds since 2001-01-01 00:00:00 UTC, as every data file stores it.
// A plain value; any thread.

#include <compare>
#include <string>

namespace palewick {

class Date {
 public:
  constexpr Date() = default;
  constexpr explicit Date(double secondsSinceReferenceDate) : seconds_(secondsSinceReferenceDate) {}

  // Seconds between 1970-01-01 and 2001-01-01, both UTC.
  static constexpr double unixEpochOffset = 978307200.0;

  // 0001-01-01 and 4001-01-01, both 00:00:00 UTC.
  static constexpr Date distantPast() { return Date(-63114076800.0); }
  static constexpr Date distantFuture() { return Date(63113904000.0); }

  static constexpr Date fromUnixSeconds(double unixSeconds) {
    return Date(unixSeconds - unixEpochOffset);
  }

  constexpr double secondsSinceReferenceDate() const { return seconds_; }
  constexpr double unixSeconds() const { return seconds_ + unixEpochOffset; }
  constexpr double secondsSince(Date other) const { return seconds_ - other.seconds_; }

  constexpr Date operator+(double seconds) const { return Date(seconds_ + seconds); }
  constexpr Date operator-(double seconds) const { return Date(seconds_ - seconds); }
  constexpr double operator-(Date other) const { return seconds_ - other.seconds_; }
  Date& operator+=(double seconds) {
    seconds_ += seconds;
    return *this;
  }

  constexpr auto operator<=>(const Date&) const = default;

  // ISO 8601 in UTC with milliseconds, for diagnostics and test failures.
  std::string debugText() const;

 private:
  double seconds_ = 0;
};

}  // namespace palewick
