#include "PalewickCore/SiteLookup.h"

#include <functional>

#include "PalewickCore/AppKey.h"
#include "PalewickCore/Host.h"

namespace palewick {

std::size_t SiteLookup::TextHash::operator()(std::string_view text) const noexcept {
  return std::hash<std::string_view>{}(text);
}

SiteLookup::SiteLookup(const std::vector<SiteRule>& rules) : rules_(&rules) {
  keys_.reserve(rules.size());
  first_.reserve(rules.size());
  firstOf_.reserve(rules.size());
  for (std::size_t i = 0; i < rules.size(); ++i) {
    keys_.push_back(rules[i].host);
    firstOf_.push_back(first_.try_emplace(rules[i].host, i).first->second);
  }
}

std::optional<std::size_t> SiteLookup::positionOfKey(std::string_view key) const {
  const auto found = first_.find(key);
  if (found == first_.end()) return std::nullopt;
  return found->second;
}

std::optional<std::size_t> SiteLookup::position(std::string_view matchingHost) const {
  if (AppKey::isApp(matchingHost)) return positionOfKey(matchingHost);
  const auto host = Host::normalize(matchingHost);
  if (!host) return std::nullopt;
  // From the whole host down to its last label: the first hit is the longest covering host.
  std::string_view candidate = *host;
  while (true) {
    if (const auto found = positionOfKey(candidate)) return found;
    const auto dot = candidate.find('.');
    if (dot == std::string_view::npos) return std::nullopt;
    candidate.remove_prefix(dot + 1);
  }
}

bool SiteLookup::hasKeysOf(const std::vector<SiteRule>& rules) const {
  if (rules.size() != keys_.size()) return false;
  for (std::size_t i = 0; i < rules.size(); ++i) {
    if (rules[i].host != keys_[i]) return false;
  }
  return true;
}

const SiteRule* SiteLookup::find(std::string_view matchingHost) const {
  const auto found = position(matchingHost);
  return found ? &(*rules_)[*found] : nullptr;
}

std::optional<SiteRule> SiteLookup::site(std::string_view matchingHost) const {
  if (const SiteRule* rule = find(matchingHost)) return *rule;
  return std::nullopt;
}

}  // namespace palewick
