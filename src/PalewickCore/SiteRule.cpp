#include "PalewickCore/SiteRule.h"

#include "PalewickCore/AppKey.h"

namespace palewick {

bool SiteRule::isApp() const { return AppKey::isApp(host); }

std::optional<std::string> SiteRule::bundleID() const { return AppKey::bundleID(host); }

}  // namespace palewick
