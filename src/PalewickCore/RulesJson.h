#pragma once

// The JSON form of the rules in "rules.json": encoding a rule set with every member its
// format writes, and strict decoding of each part (a missing or null required member, a wrong
// JSON type, an unknown word or a malformed UUID throws json::JsonError; unknown members are
// ignored; ranges are left to validation). Shared by the rules file and the reader of its
// first version. Stateless; any thread.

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

class RulesJson {
 public:
  RulesJson() = delete;

  static json::Value encode(const RuleSet& rules);
  static json::Value encode(const SiteSettings& settings);

  // The whole file; "schemaVersion" is taken as it stands.
  static RuleSet decodeRuleSet(const json::Value& value);
  static SiteSettings decodeSettings(const json::Value& value);
  static DayOff decodeDayOff(const json::Value& value);
  static ClockTime decodeClockTime(const json::Value& value);
  // An array of weekday words in any order; repeats count once.
  static WeekdaySet decodeDays(const json::Value& value);
  static SitePin decodePin(const json::Value& value);
  static Uuid decodeUuid(const json::Value& value);
};

}  // namespace palewick
