#pragma once

// The rules of the first rules-file version, read-only: each settings block had one "when"
// choice and an optional number of opens per hour kept in color. Read from JSON only, and
// turned into current rules with notes for what could not be carried over. Used only by the
// rules file's conversion; main thread.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "PalewickCore/ClockTime.h"
#include "PalewickCore/DayOff.h"
#include "PalewickCore/RuleSet.h"
#include "PalewickCore/SitePin.h"
#include "PalewickCore/SiteSettings.h"
#include "PalewickCore/Weekday.h"
#include "PalewickCore/WeekdaySet.h"
#include "Platform/Json.h"
#include "Platform/Uuid.h"

namespace palewick {

struct RuleSetV1 {
  struct When {
    enum class Kind { wheneverOpen, duringHours, grayForMinutes, colorThenGray, untilBrowserQuits };

    Kind kind = Kind::wheneverOpen;
    // `duringHours` only.
    ClockTime start;
    ClockTime end;
    // `grayForMinutes` and `colorThenGray` only.
    std::int64_t minutes = 0;

    bool operator==(const When&) const = default;
  };

  struct Settings {
    When when;
    WeekdaySet days;
    std::optional<std::int64_t> opensInColorPerHour;
    SitePin pin = SitePin::followSettings;

    bool operator==(const Settings&) const = default;
  };

  struct Site {
    Uuid id;
    std::string host;
    bool usesNewSiteDefaults = true;
    Settings settings;

    bool operator==(const Site&) const = default;
  };

  struct Converted {
    RuleSet rules;
    // One complete sentence, without a line end, per opens limit that was dropped.
    std::vector<std::string> notes;
  };

  Settings newSiteDefaults;
  std::vector<Site> sites;
  std::vector<DayOff> daysOff;

  // Throws json::JsonError on a missing or null required member, a wrong JSON type, or an
  // unknown kind, weekday or pin. The file's "schemaVersion" is not read here.
  static RuleSetV1 fromJson(const json::Value& value);

  // Version 3 rules, with the old values carried over as they are: what the current rules
  // refuse is left for validation to refuse. Never fails.
  Converted converted() const;

  bool operator==(const RuleSetV1&) const = default;

 private:
  static SiteSettings convert(const Settings& settings, const std::string& label,
                              std::vector<std::string>& notes);
};

}  // namespace palewick
