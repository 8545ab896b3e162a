#pragma once

// The setup window's model: the automation permission of each installed supported browser and
// the accessibility trust of this process, read from the system at each refresh, and the
// actions that ask the system for them. One per process, held by a shared pointer: the asking
// query's answer comes back to it weakly. Main thread, except the asking query itself.

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "PalewickApp/AutomationPermission.h"
#include "Platform/PlatformServices.h"
#include "Platform/UI/Observable.h"

namespace palewick {

class SetupModel final : public ui::ObservableObject,
                         public std::enable_shared_from_this<SetupModel> {
 public:
  struct Browser {
    std::string id;  // the bundle identifier
    std::string name;
    AutomationPermission::Access access;
    bool operator==(const Browser&) const = default;
  };
  // (bundle identifier, name)
  using CatalogEntry = std::pair<std::string, std::string>;

  // The anchors of the privacy pane the model opens.
  static constexpr std::string_view automationAnchor = "Privacy_Automation";
  static constexpr std::string_view accessibilityAnchor = "Privacy_Accessibility";
  // The Privacy & Security pane of System Settings, before "?" and the anchor.
  static constexpr std::string_view privacyPane =
      "x-apple.systempreferences:com.apple.preference.security";

  SetupModel(PlatformServices& services, std::vector<CatalogEntry> catalog);

  ui::Published<std::vector<Browser>> browsers{*this, {}};
  // Bundle identifiers whose permission prompt is open now.
  ui::Published<std::set<std::string>> asking{*this, {}};
  ui::Published<bool> accessibilityAllowed{*this, false};
  // The accessibility prompt has been shown during this run.
  ui::Published<bool> askedForAccessibility{*this, false};

  // Reads the trust, then (unless a prompt is open) each located browser's permission.
  void refresh();
  // False once any browser is allowed; else true when one is not asked or denied.
  bool lacksBrowserAccess() const;
  // Asks the system, with its prompt, for permission to automate `browser` (only `id` counts).
  // Must be called on a model held by a shared pointer.
  void ask(const Browser& browser);
  void allowAccessibility();
  // Opens the privacy pane at `anchor`; an anchor that does not form an address opens nothing.
  void openPrivacySettings(std::string_view anchor);

  // The system's answer to the permission query, as the window shows it.
  static AutomationPermission::Access access(std::int32_t answer);

 private:
  PlatformServices& services_;
  const std::vector<CatalogEntry> catalog_;
};

}  // namespace palewick
