#pragma once

// One listed web site or app: its identity, its rule key, the app's name, the settings it
// follows and the user's pin. A plain value; any thread.

#include <optional>
#include <string>
#include <utility>

#include "PalewickCore/SitePin.h"
#include "PalewickCore/SiteSettings.h"
#include "Platform/Uuid.h"

namespace palewick {

struct SiteRule {
  SiteRule() = default;
  SiteRule(Uuid id_, std::string host_, std::optional<std::string> name_, bool usesNewSiteDefaults_,
           SiteSettings settings_, SitePin pin_)
      : id(id_),
        host(std::move(host_)),
        name(std::move(name_)),
        usesNewSiteDefaults(usesNewSiteDefaults_),
        settings(std::move(settings_)),
        pin(pin_) {}
  // Without a name, as web rules are.
  SiteRule(Uuid id_, std::string host_, bool usesNewSiteDefaults_, SiteSettings settings_,
           SitePin pin_)
      : SiteRule(id_, std::move(host_), std::nullopt, usesNewSiteDefaults_, std::move(settings_),
                 pin_) {}

  Uuid id;
  // The rule key: a normalized web host, or "app:" followed by a bundle identifier.
  std::string host;
  // The app's name; absent for web rules.
  std::optional<std::string> name;
  // True: the rule follows the rule set's new-site defaults and `settings` is only a copy.
  bool usesNewSiteDefaults = true;
  SiteSettings settings;
  SitePin pin = SitePin::followSettings;

  // The host begins with "app:".
  bool isApp() const;
  // The host without "app:" for an app rule; absent for a web rule.
  std::optional<std::string> bundleID() const;

  bool operator==(const SiteRule&) const = default;
};

}  // namespace palewick
