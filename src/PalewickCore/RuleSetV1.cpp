#include "PalewickCore/RuleSetV1.h"

#include <array>

#include "PalewickCore/RulesJson.h"

namespace palewick {

namespace {

using json::Value;

constexpr std::array<json::Word<RuleSetV1::When::Kind>, 5> whenWords = {{
    {"wheneverOpen", RuleSetV1::When::Kind::wheneverOpen},
    {"duringHours", RuleSetV1::When::Kind::duringHours},
    {"grayForMinutes", RuleSetV1::When::Kind::grayForMinutes},
    {"colorThenGray", RuleSetV1::When::Kind::colorThenGray},
    {"untilBrowserQuits", RuleSetV1::When::Kind::untilBrowserQuits},
}};

RuleSetV1::When decodeWhen(const Value& value) {
  json::asObject(value, "when");
  RuleSetV1::When when;
  when.kind = json::asWord(json::required(value, "kind"), whenWords, "when kind");
  switch (when.kind) {
    case RuleSetV1::When::Kind::duringHours:
      when.start = RulesJson::decodeClockTime(json::required(value, "start"));
      when.end = RulesJson::decodeClockTime(json::required(value, "end"));
      break;
    case RuleSetV1::When::Kind::grayForMinutes:
    case RuleSetV1::When::Kind::colorThenGray:
      when.minutes = json::requiredInteger(value, "minutes");
      break;
    case RuleSetV1::When::Kind::wheneverOpen:
    case RuleSetV1::When::Kind::untilBrowserQuits:
      break;
  }
  return when;
}

RuleSetV1::Settings decodeSettings(const Value& value) {
  json::asObject(value, "settings");
  RuleSetV1::Settings settings;
  settings.when = decodeWhen(json::required(value, "when"));
  settings.days = RulesJson::decodeDays(json::required(value, "days"));
  settings.opensInColorPerHour = json::optionalInteger(value, "opensInColorPerHour");
  settings.pin = RulesJson::decodePin(json::required(value, "pin"));
  return settings;
}

RuleSetV1::Site decodeSite(const Value& value) {
  json::asObject(value, "site");
  RuleSetV1::Site site;
  site.id = RulesJson::decodeUuid(json::required(value, "id"));
  site.host = json::requiredString(value, "host");
  site.usesNewSiteDefaults = json::requiredBool(value, "usesNewSiteDefaults");
  site.settings = decodeSettings(json::required(value, "settings"));
  return site;
}

}  // namespace

RuleSetV1 RuleSetV1::fromJson(const Value& value) {
  json::asObject(value, "rules");
  RuleSetV1 rules;
  rules.newSiteDefaults = decodeSettings(json::required(value, "newSiteDefaults"));
  for (const Value& site : json::requiredArray(value, "sites")) {
    rules.sites.push_back(decodeSite(site));
  }
  for (const Value& dayOff : json::requiredArray(value, "daysOff")) {
    rules.daysOff.push_back(RulesJson::decodeDayOff(dayOff));
  }
  return rules;
}

SiteSettings RuleSetV1::convert(const Settings& settings, const std::string& label,
                                std::vector<std::string>& notes) {
  std::optional<std::int64_t> opens;
  if (settings.opensInColorPerHour && *settings.opensInColorPerHour > 0) {
    opens = settings.opensInColorPerHour;
  }
  const GrayTrigger plain = opens ? GrayTrigger::afterLimit(std::nullopt, opens, CountPeriod::hour)
                                  : GrayTrigger::rightAway();
  SiteSettings result(settings.days, plain, StayGray::untilLeave());
  switch (settings.when.kind) {
    case When::Kind::wheneverOpen:
      break;
    case When::Kind::duringHours:
      result.hours = ActiveHours{settings.when.start, settings.when.end};
      break;
    case When::Kind::untilBrowserQuits:
      result.stayGray = StayGray::untilChromeQuits();
      break;
    case When::Kind::grayForMinutes:
      result.trigger = GrayTrigger::rightAway();
      result.stayGray = StayGray::forMinutes(settings.when.minutes);
      if (opens) {
        notes.push_back(label + ": kept gray for " + std::to_string(settings.when.minutes) +
                        " minutes; its limit of " + std::to_string(*opens) +
                        " opens an hour could not be carried over.");
      }
      break;
    case When::Kind::colorThenGray:
      result.trigger =
          settings.opensInColorPerHour == 0
              ? GrayTrigger::rightAway()
              : GrayTrigger::afterLimit(settings.when.minutes, opens, CountPeriod::hour);
      break;
  }
  return result;
}

RuleSetV1::Converted RuleSetV1::converted() const {
  Converted result;
  RuleSet& rules = result.rules;
  rules.schemaVersion = RuleSet::currentSchemaVersion;
  rules.newSiteDefaults = convert(newSiteDefaults, "Defaults for new sites", result.notes);
  for (const Site& site : sites) {
    const SiteSettings settings = site.usesNewSiteDefaults
                                      ? rules.newSiteDefaults
                                      : convert(site.settings, site.host, result.notes);
    rules.sites.emplace_back(site.id, site.host, std::nullopt, site.usesNewSiteDefaults, settings,
                             site.settings.pin);
  }
  rules.daysOff = daysOff;
  return result;
}

}  // namespace palewick
