#include "PalewickCore/RulesJson.h"

#include <array>
#include <string>

namespace palewick {

namespace {

using json::Value;
using json::Word;

constexpr std::array<Word<GrayTrigger::Kind>, 2> triggerWords = {{
    {"rightAway", GrayTrigger::Kind::rightAway},
    {"afterLimit", GrayTrigger::Kind::afterLimit},
}};

constexpr std::array<Word<StayGray::Kind>, 3> stayWords = {{
    {"untilLeave", StayGray::Kind::untilLeave},
    {"forMinutes", StayGray::Kind::forMinutes},
    {"untilChromeQuits", StayGray::Kind::untilChromeQuits},
}};

Value encodeClockTime(const ClockTime& time) {
  Value object = Value::object();
  object["hour"] = time.hour;
  object["minute"] = time.minute;
  return object;
}

Value encodeTrigger(const GrayTrigger& trigger) {
  Value object = Value::object();
  object["kind"] = std::string(json::wordText(trigger.kind, triggerWords));
  if (trigger.kind == GrayTrigger::Kind::afterLimit) {
    if (trigger.minutes) object["minutes"] = *trigger.minutes;
    if (trigger.opens) object["opens"] = *trigger.opens;
    object["per"] = std::string(json::wordText(trigger.per, countPeriodWords));
  }
  return object;
}

Value encodeStay(const StayGray& stay) {
  Value object = Value::object();
  object["kind"] = std::string(json::wordText(stay.kind, stayWords));
  if (stay.kind == StayGray::Kind::forMinutes) object["minutes"] = stay.minutes;
  return object;
}

Value encodeDayOff(const DayOff& dayOff) {
  Value object = Value::object();
  object["day"] = dayOff.day;
  object["id"] = dayOff.id.text();
  object["month"] = dayOff.month;
  object["name"] = dayOff.name;
  if (dayOff.year) object["year"] = *dayOff.year;
  return object;
}

Value encodeRule(const SiteRule& rule) {
  Value object = Value::object();
  object["host"] = rule.host;
  object["id"] = rule.id.text();
  if (rule.name) object["name"] = *rule.name;
  object["pin"] = std::string(json::wordText(rule.pin, sitePinWords));
  object["settings"] = RulesJson::encode(rule.settings);
  object["usesNewSiteDefaults"] = rule.usesNewSiteDefaults;
  return object;
}

GrayTrigger decodeTrigger(const Value& value) {
  json::asObject(value, "trigger");
  const auto kind = json::asWord(json::required(value, "kind"), triggerWords, "trigger kind");
  if (kind == GrayTrigger::Kind::rightAway) return GrayTrigger::rightAway();
  return GrayTrigger::afterLimit(
      json::optionalInteger(value, "minutes"), json::optionalInteger(value, "opens"),
      json::asWord(json::required(value, "per"), countPeriodWords, "per"));
}

StayGray decodeStay(const Value& value) {
  json::asObject(value, "stayGray");
  switch (json::asWord(json::required(value, "kind"), stayWords, "stay kind")) {
    case StayGray::Kind::untilLeave:
      return StayGray::untilLeave();
    case StayGray::Kind::forMinutes:
      return StayGray::forMinutes(json::requiredInteger(value, "minutes"));
    case StayGray::Kind::untilChromeQuits:
      return StayGray::untilChromeQuits();
  }
  throw json::JsonError("unknown stay kind");
}

SiteRule decodeRule(const Value& value) {
  json::asObject(value, "site");
  SiteRule rule;
  rule.host = json::requiredString(value, "host");
  rule.id = RulesJson::decodeUuid(json::required(value, "id"));
  rule.name = json::optionalString(value, "name");
  rule.pin = RulesJson::decodePin(json::required(value, "pin"));
  rule.settings = RulesJson::decodeSettings(json::required(value, "settings"));
  rule.usesNewSiteDefaults = json::requiredBool(value, "usesNewSiteDefaults");
  return rule;
}

}  // namespace

Value RulesJson::encode(const SiteSettings& settings) {
  Value object = Value::object();
  Value days = Value::array();
  // A WeekdaySet runs Monday to Sunday.
  for (Weekday day : settings.days) days.push_back(std::string(json::wordText(day, weekdayWords)));
  object["days"] = std::move(days);
  if (settings.hours) {
    Value hours = Value::object();
    hours["end"] = encodeClockTime(settings.hours->end);
    hours["start"] = encodeClockTime(settings.hours->start);
    object["hours"] = std::move(hours);
  }
  object["stayGray"] = encodeStay(settings.stayGray);
  object["trigger"] = encodeTrigger(settings.trigger);
  return object;
}

Value RulesJson::encode(const RuleSet& rules) {
  Value object = Value::object();
  Value daysOff = Value::array();
  for (const DayOff& dayOff : rules.daysOff) daysOff.push_back(encodeDayOff(dayOff));
  object["daysOff"] = std::move(daysOff);
  object["newSiteDefaults"] = encode(rules.newSiteDefaults);
  object["schemaVersion"] = rules.schemaVersion;
  Value sites = Value::array();
  for (const SiteRule& rule : rules.sites) sites.push_back(encodeRule(rule));
  object["sites"] = std::move(sites);
  return object;
}

RuleSet RulesJson::decodeRuleSet(const Value& value) {
  json::asObject(value, "rules");
  RuleSet rules;
  for (const Value& dayOff : json::requiredArray(value, "daysOff")) {
    rules.daysOff.push_back(decodeDayOff(dayOff));
  }
  rules.newSiteDefaults = decodeSettings(json::required(value, "newSiteDefaults"));
  rules.schemaVersion = json::requiredInteger(value, "schemaVersion");
  for (const Value& site : json::requiredArray(value, "sites")) {
    rules.sites.push_back(decodeRule(site));
  }
  return rules;
}

SiteSettings RulesJson::decodeSettings(const Value& value) {
  json::asObject(value, "settings");
  SiteSettings settings;
  settings.days = decodeDays(json::required(value, "days"));
  if (const Value* hours = json::optionalObject(value, "hours")) {
    settings.hours = ActiveHours{decodeClockTime(json::required(*hours, "start")),
                                 decodeClockTime(json::required(*hours, "end"))};
  }
  settings.stayGray = decodeStay(json::required(value, "stayGray"));
  settings.trigger = decodeTrigger(json::required(value, "trigger"));
  return settings;
}

DayOff RulesJson::decodeDayOff(const Value& value) {
  json::asObject(value, "day off");
  return DayOff(decodeUuid(json::required(value, "id")), json::requiredString(value, "name"),
                json::requiredInteger(value, "month"), json::requiredInteger(value, "day"),
                json::optionalInteger(value, "year"));
}

ClockTime RulesJson::decodeClockTime(const Value& value) {
  json::asObject(value, "clock time");
  return ClockTime{json::requiredInteger(value, "hour"), json::requiredInteger(value, "minute")};
}

WeekdaySet RulesJson::decodeDays(const Value& value) {
  WeekdaySet days;
  for (const Value& day : json::asArray(value, "days")) {
    days.insert(json::asWord(day, weekdayWords, "weekday"));
  }
  return days;
}

SitePin RulesJson::decodePin(const Value& value) {
  return json::asWord(value, sitePinWords, "pin");
}

Uuid RulesJson::decodeUuid(const Value& value) {
  const std::string& text = json::asString(value, "id");
  const auto uuid = Uuid::parse(text);
  if (!uuid) throw json::JsonError("\"" + text + "\" is not a UUID");
  return *uuid;
}

}  // namespace palewick
