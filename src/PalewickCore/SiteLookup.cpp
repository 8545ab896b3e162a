#include "PalewickCore/SiteLookup.h"

#include <functional>

#include "PalewickCore/AppKey.h"
#include "PalewickCore/Host.h"

namespace palewick {

std::size_t SiteLookup::TextHash::operator()(std::string_view text) const noexcept {
  return std::hash<std::string_view>{}(text);
}

SiteLookup::SiteLookup(const std::vector<SiteRule>& rules) {
  rules_.reserve(rules.size());
  for (const SiteRule& rule : rules) rules_.try_emplace(rule.host, &rule);
}

const SiteRule* SiteLookup::find(std::string_view matchingHost) const {
  if (AppKey::isApp(matchingHost)) {
    const auto found = rules_.find(matchingHost);
    return found == rules_.end() ? nullptr : found->second;
  }
  const auto host = Host::normalize(matchingHost);
  if (!host) return nullptr;
  // From the whole host down to its last label: the first hit is the longest covering host.
  std::string_view candidate = *host;
  while (true) {
    if (const auto found = rules_.find(candidate); found != rules_.end()) return found->second;
    const auto dot = candidate.find('.');
    if (dot == std::string_view::npos) return nullptr;
    candidate.remove_prefix(dot + 1);
  }
}

std::optional<SiteRule> SiteLookup::site(std::string_view matchingHost) const {
  if (const SiteRule* rule = find(matchingHost)) return *rule;
  return std::nullopt;
}

}  // namespace palewick
