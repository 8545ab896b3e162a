#include "PalewickCore/RuleSet.h"

#include <algorithm>
#include <set>
#include <string>

#include "PalewickCore/AppKey.h"
#include "PalewickCore/Host.h"
#include "PalewickCore/RuleError.h"
#include "PalewickCore/Whitespace.h"

namespace palewick {

namespace {

template <typename Elements>
auto findByID(Elements& elements, const Uuid& id) {
  return std::find_if(elements.begin(), elements.end(),
                      [&](const auto& element) { return element.id == id; });
}

// An id from `newID` that no rule or day off of `rules` has yet.
Uuid unusedID(const RuleSet& rules, const UuidSource& newID) {
  const auto used = [&](const Uuid& id) {
    return std::ranges::any_of(rules.sites, [&](const SiteRule& r) { return r.id == id; }) ||
           std::ranges::any_of(rules.daysOff, [&](const DayOff& d) { return d.id == id; });
  };
  Uuid id = newID();
  while (used(id)) id = newID();
  return id;
}

}  // namespace

RuleSet RuleSet::fresh() {
  return RuleSet{currentSchemaVersion, SiteSettings::forNewSites(), {}, {}};
}

SiteSettings RuleSet::effectiveSettings(const SiteRule& rule) const {
  SiteSettings settings = rule.usesNewSiteDefaults ? newSiteDefaults : rule.settings;
  if (rule.isApp()) {
    // Apps have no browsing session: a session count is a day count, and a stay until the
    // browsers quit is a stay until the app's windows are gone.
    if (settings.trigger.kind == GrayTrigger::Kind::afterLimit &&
        settings.trigger.per == CountPeriod::session) {
      settings.trigger.per = CountPeriod::day;
    }
    if (settings.stayGray.kind == StayGray::Kind::untilChromeQuits) {
      settings.stayGray = StayGray::untilLeave();
    }
  }
  return settings;
}

bool RuleSet::isSharedDayOff(Date date, const Calendar& calendar) const {
  if (daysOff.empty()) return false;
  const auto parts = calendar.components(date);
  if (!parts) return false;
  for (const DayOff& dayOff : daysOff) {
    if (parts->month == dayOff.month && parts->day == dayOff.day) {
      if (!dayOff.year || *dayOff.year == parts->year) return true;
    }
  }
  return false;
}

void RuleSet::validate() const {
  if (schemaVersion != currentSchemaVersion) {
    throw RuleError::invalidSettings("Unsupported rules version " + std::to_string(schemaVersion) +
                                     ".");
  }
  newSiteDefaults.validate();
  std::set<std::string, std::less<>> seen;
  for (const SiteRule& rule : sites) {
    if (rule.isApp()) {
      const std::string_view bundleID = std::string_view(rule.host).substr(AppKey::prefix.size());
      const bool named = rule.name && !Whitespace::trimmed(*rule.name).empty();
      if (!AppKey::make(bundleID) || !named) throw RuleError::invalidApp();
    } else {
      const auto normalized = Host::normalize(rule.host);
      if (!normalized || *normalized != rule.host || rule.name) throw RuleError::invalidHost();
    }
    if (!seen.insert(rule.host).second) {
      throw rule.isApp() ? RuleError::duplicateApp() : RuleError::duplicateHost();
    }
    effectiveSettings(rule).validate();
  }
  for (const DayOff& dayOff : daysOff) dayOff.validate();
}

RuleSet RuleSet::savingSnapshot() const {
  RuleSet snapshot = *this;
  for (SiteRule& rule : snapshot.sites) {
    if (rule.usesNewSiteDefaults) rule.settings = newSiteDefaults;
  }
  return snapshot;
}

std::optional<SiteRule> RuleSet::site(std::string_view matchingHost) const {
  if (AppKey::isApp(matchingHost)) {
    for (const SiteRule& rule : sites) {
      if (rule.host == matchingHost) return rule;
    }
    return std::nullopt;
  }
  const auto host = Host::normalize(matchingHost);
  if (!host) return std::nullopt;
  const SiteRule* best = nullptr;
  std::size_t bestLength = 0;
  for (const SiteRule& rule : sites) {
    if (!Host::matches(*host, rule.host)) continue;
    const std::size_t length = Host::characterCount(rule.host);
    if (best == nullptr || length > bestLength) {
      best = &rule;
      bestLength = length;
    }
  }
  if (best == nullptr) return std::nullopt;
  return *best;
}

std::optional<SiteRule> RuleSet::app(std::string_view bundleID) const {
  const auto key = AppKey::make(bundleID);
  if (!key) return std::nullopt;
  return site(*key);
}

std::string RuleSet::displayName(std::string_view key) const {
  for (const SiteRule& rule : sites) {
    if (rule.host == key) return rule.name.value_or(rule.host);
  }
  if (const auto bundleID = AppKey::bundleID(key)) return *bundleID;
  return std::string(key);
}

SiteRule RuleSet::addSite(std::string_view host, const UuidSource& newID) {
  const auto normalized = Host::normalize(host);
  // A host that would not read back as itself (an address whose host part ends in a full
  // stop) could be added but never saved; it is refused here instead.
  if (!normalized || Host::normalize(*normalized) != normalized) throw RuleError::invalidHost();
  for (const SiteRule& rule : sites) {
    if (rule.host == *normalized) throw RuleError::duplicateHost();
  }
  SiteRule rule{unusedID(*this, newID), *normalized, std::nullopt, true, newSiteDefaults,
                SitePin::followSettings};
  sites.push_back(rule);
  return rule;
}

SiteRule RuleSet::addApp(std::string_view bundleID, std::string_view name,
                         const UuidSource& newID) {
  const std::string trimmedName = Whitespace::trimmed(name);
  const auto key = AppKey::make(bundleID);
  if (!key || trimmedName.empty()) throw RuleError::invalidApp();
  for (const SiteRule& rule : sites) {
    if (rule.host == *key) throw RuleError::duplicateApp();
  }
  SiteRule rule{unusedID(*this, newID), *key, trimmedName, true, newSiteDefaults,
                SitePin::followSettings};
  sites.push_back(rule);
  return rule;
}

void RuleSet::removeSite(const Uuid& id) {
  std::erase_if(sites, [&](const SiteRule& rule) { return rule.id == id; });
}

void RuleSet::setPin(const Uuid& siteID, SitePin pin) {
  const auto rule = findByID(sites, siteID);
  if (rule == sites.end()) throw RuleError::unknownSite();
  rule->pin = pin;
}

void RuleSet::updateSettings(const Uuid& siteID, const SiteSettings& settings) {
  const auto rule = findByID(sites, siteID);
  if (rule == sites.end()) throw RuleError::unknownSite();
  settings.validate();
  rule->usesNewSiteDefaults = false;
  rule->settings = settings;
}

void RuleSet::resetToNewSiteDefaults(const Uuid& siteID) {
  const auto rule = findByID(sites, siteID);
  if (rule == sites.end()) throw RuleError::unknownSite();
  rule->usesNewSiteDefaults = true;
  rule->settings = newSiteDefaults;
}

void RuleSet::addDayOff(const DayOff& dayOff) {
  dayOff.validate();
  daysOff.push_back(dayOff);
}

void RuleSet::removeDayOff(const Uuid& id) {
  std::erase_if(daysOff, [&](const DayOff& dayOff) { return dayOff.id == id; });
}

std::string RuleSet::summary(const SiteRule& rule, Date now, const Calendar& calendar) const {
  const SiteSettings settings = effectiveSettings(rule);
  std::string text = settings.sentence(calendar);
  switch (rule.pin) {
    case SitePin::followSettings:
      break;
    case SitePin::grayThisSite:
      text += " Keep gray is on.";
      break;
    case SitePin::showInColor:
      text += " Keep in color is on.";
      break;
  }
  // Active hours play no part: a rule outside its hours today is still on today.
  const auto today = weekdayFrom(now, calendar);
  if (isSharedDayOff(now, calendar) || !today || !settings.days.contains(*today)) {
    text += " Off today.";
  }
  return text;
}

}  // namespace palewick
