#pragma once

// One listed web site or app: its identity, its rule key, the app's name, the settings it
// follows and the user's pin. A plain value; any thread.

#include <optional>
#include <string>

#include "PalewickCore/SitePin.h"
#include "PalewickCore/SiteSettings.h"
#include "Platform/Uuid.h"

namespace palewick {

struct SiteRule {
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
