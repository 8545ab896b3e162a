#include "Platform/Sim/SimPrivacySettings.h"

#include "Platform/Sim/SimAccessibility.h"
#include "Platform/Sim/SimBrowsers.h"
#include "Platform/Sim/SimDesktop.h"

namespace palewick {

SimPrivacySettings::SimPrivacySettings(SimDesktop& desktop) : desktop_(desktop) {}

bool SimPrivacySettings::open(std::string_view address) {
  if (!address.starts_with(paneAddress)) return false;
  const auto rest = address.substr(paneAddress.size());
  if (!rest.empty() && rest.front() != '?') return false;
  anchor_ = rest.empty() ? std::string() : std::string(rest.substr(1));
  open_ = true;
  ++changes_;
  desktop_.note("System Settings open at " + std::string(title) +
                (anchor_.empty() ? std::string() : ", " + anchor_));
  return true;
}

void SimPrivacySettings::close() {
  if (!open_) return;
  open_ = false;
  ++changes_;
  desktop_.note("System Settings closed");
}

std::vector<SimPrivacySettings::Switch> SimPrivacySettings::switches() const {
  std::vector<Switch> out;
  if (const auto* browsers = desktop_.find<SimBrowsers>()) {
    for (const auto& [bundleID, permission] : browsers->permissions()) {
      if (permission == SimBrowsers::Permission::notAsked) continue;
      std::string name = bundleID;
      if (const auto* installed = desktop_.workspace().installed(bundleID)) {
        name = installed->name;
      }
      out.push_back({Switch::Kind::automation, bundleID, std::move(name),
                     permission == SimBrowsers::Permission::allowed});
    }
  }
  if (const auto* accessibility = desktop_.find<SimAccessibility>()) {
    if (accessibility->prompts() > 0 || accessibility->isTrusted()) {
      // Trust is one switch for every copy: the row is named after the first that has a name.
      std::string name = "Palewick";
      for (const auto id : desktop_.clients()) {
        const auto* client = desktop_.client(id);
        if (client && client->process()) {
          if (auto shown = client->process()->localizedName()) {
            name = std::move(*shown);
            break;
          }
        }
      }
      out.push_back({Switch::Kind::accessibility, "", std::move(name), accessibility->isTrusted()});
    }
  }
  return out;
}

void SimPrivacySettings::turn(const Switch& which, bool on) {
  ++changes_;
  if (which.kind == Switch::Kind::accessibility) {
    if (auto* accessibility = desktop_.find<SimAccessibility>()) accessibility->setTrusted(on);
    return;
  }
  if (auto* browsers = desktop_.find<SimBrowsers>()) {
    browsers->setPermission(
        which.bundleID, on ? SimBrowsers::Permission::allowed : SimBrowsers::Permission::denied);
    desktop_.note("System Settings: automation of " + which.bundleID +
                  (on ? " allowed" : " not allowed"));
  }
}

}  // namespace palewick
