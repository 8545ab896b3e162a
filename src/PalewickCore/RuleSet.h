#pragma once

// The user's whole configuration and the content of the rules file: the defaults for new
// sites, the listed sites and apps in order, and the shared days off, with every rule change,
// the lookups of the rule covering a host or app, and validation. A plain value copied whole by
// each owner (gray controller, app monitor, settings model); main thread.
//
// Every mutating operation throws RuleError before it changes anything.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "PalewickCore/DayOff.h"
#include "PalewickCore/SitePin.h"
#include "PalewickCore/SiteRule.h"
#include "PalewickCore/SiteSettings.h"
#include "Platform/Calendar.h"
#include "Platform/Date.h"
#include "Platform/Uuid.h"

namespace palewick {

struct RuleSet {
  static constexpr std::int64_t currentSchemaVersion = 3;

  std::int64_t schemaVersion = currentSchemaVersion;
  SiteSettings newSiteDefaults = SiteSettings::forNewSites();
  std::vector<SiteRule> sites;
  std::vector<DayOff> daysOff;

  // Version 3, the built-in new-site defaults, no sites, no days off.
  static RuleSet fresh();

  // The settings `rule` follows: the defaults or its own, with an app rule's per-session count
  // read per day and its until-browsers-quit stay read as until-leave.
  SiteSettings effectiveSettings(const SiteRule& rule) const;

  bool isSharedDayOff(Date date, const Calendar& calendar) const;

  // The sentence of the settings `rule` follows, with remarks on its pin and on whether it is
  // off on the day of `now`.
  std::string summary(const SiteRule& rule, Date now, const Calendar& calendar) const;

  // Throws the first RuleError found: version, defaults, then each rule's key, duplicate and
  // settings in list order, then each day off.
  void validate() const;

  // A copy in which every rule on the defaults carries a copy of the defaults in force.
  RuleSet savingSnapshot() const;

  // Lookups. `matchingHost` is an app key (matched exactly) or a host or address (normalized,
  // then matched to the longest covering rule host, the earliest on a tie). Copies.
  std::optional<SiteRule> site(std::string_view matchingHost) const;
  std::optional<SiteRule> app(std::string_view bundleID) const;
  // The listed rule's name, else its host; for an unlisted app key its bundle identifier, for
  // any other key the key.
  std::string displayName(std::string_view key) const;

  // Changes. Each throws the RuleError named before changing anything.
  // The two that add a rule take its id from `newID`, drawing again while the id drawn is
  // already one of the set's (a source that keeps repeating such ids never returns).
  // invalidHost, duplicateHost. Appends a rule on the defaults for the normalized host.
  SiteRule addSite(std::string_view host, const UuidSource& newID = Uuid::random);
  // invalidApp, duplicateApp. The name is trimmed, the identifier is not.
  SiteRule addApp(std::string_view bundleID, std::string_view name,
                  const UuidSource& newID = Uuid::random);
  // Removes every rule with the id; an unknown id changes nothing.
  void removeSite(const Uuid& id);
  // unknownSite.
  void setPin(const Uuid& siteID, SitePin pin);
  // unknownSite (checked first), then invalidSettings. The rule then has its own settings.
  void updateSettings(const Uuid& siteID, const SiteSettings& settings);
  // unknownSite.
  void resetToNewSiteDefaults(const Uuid& siteID);
  // invalidSettings when the date does not exist.
  void addDayOff(const DayOff& dayOff);
  // Removes every day off with the id; an unknown id changes nothing.
  void removeDayOff(const Uuid& id);

  bool operator==(const RuleSet&) const = default;
};

}  // namespace palewick
