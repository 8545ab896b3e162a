#include "PalewickCore/SiteLookup.h"

#include <functional>
#include <string>
#include <unordered_map>

#include "PalewickCore/AppKey.h"
#include "PalewickCore/Host.h"

namespace palewick {

namespace {

struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const noexcept {
    return std::hash<std::string_view>{}(text);
  }
};

}  // namespace

// Built once and never changed, so the map's keys may lead into the rules' hosts.
struct SiteLookup::Table {
  std::vector<SiteRule> rules;
  std::unordered_map<std::string_view, std::size_t, TextHash, std::equal_to<>> first;
  std::vector<std::size_t> firstOf;
  // Which lengths in bytes some web key has, up to the longest: only a part of a host of such
  // a length can be one. App keys hold a ":" after letters, which no part of a host does.
  std::vector<bool> keyLengths;

  explicit Table(const std::vector<SiteRule>& list) : rules(list) {
    first.reserve(rules.size());
    firstOf.reserve(rules.size());
    for (std::size_t i = 0; i < rules.size(); ++i) {
      const std::string& key = rules[i].host;
      firstOf.push_back(first.try_emplace(key, i).first->second);
      if (AppKey::isApp(key)) continue;
      if (key.size() >= keyLengths.size()) keyLengths.resize(key.size() + 1);
      keyLengths[key.size()] = true;
    }
  }

  bool mayBeKey(std::string_view text) const {
    return text.size() < keyLengths.size() && keyLengths[text.size()];
  }
};

SiteLookup::SiteLookup(const std::vector<SiteRule>& rules)
    : table_(std::make_shared<const Table>(rules)) {}

std::optional<std::size_t> SiteLookup::positionOfKey(std::string_view key) const {
  const auto found = table_->first.find(key);
  if (found == table_->first.end()) return std::nullopt;
  return found->second;
}

std::size_t SiteLookup::firstOf(std::size_t position) const { return table_->firstOf[position]; }

std::optional<std::size_t> SiteLookup::position(std::string_view matchingHost) const {
  if (AppKey::isApp(matchingHost)) return positionOfKey(matchingHost);
  if (const auto plain = Host::normalizedView(matchingHost)) return positionCovering(*plain);
  const auto host = Host::normalize(matchingHost);
  if (!host) return std::nullopt;
  return positionCovering(*host);
}

// The covering rule hosts of a host are the host itself and every part of it after one of its
// full stops, tried from the longest down, so the first hit is the longest covering host. Only
// those no longer than the longest key are tried, and only those of a key's length are looked
// up: each costs at most the longest key's length, however many labels the host has.
std::optional<std::size_t> SiteLookup::positionCovering(std::string_view host) const {
  const Table& table = *table_;
  if (table.keyLengths.empty()) return std::nullopt;
  const std::size_t longestKey = table.keyLengths.size() - 1;
  std::string_view candidate = host;
  if (host.size() > longestKey) {
    const std::size_t dot = host.find('.', host.size() - longestKey - 1);
    if (dot == std::string_view::npos) return std::nullopt;
    candidate = host.substr(dot + 1);
  }
  while (true) {
    if (table.mayBeKey(candidate)) {
      if (const auto found = positionOfKey(candidate)) return found;
    }
    const auto dot = candidate.find('.');
    if (dot == std::string_view::npos) return std::nullopt;
    candidate.remove_prefix(dot + 1);
  }
}

bool SiteLookup::hasKeysOf(const std::vector<SiteRule>& rules) const {
  const std::vector<SiteRule>& own = table_->rules;
  if (rules.size() != own.size()) return false;
  for (std::size_t i = 0; i < rules.size(); ++i) {
    if (rules[i].host != own[i].host) return false;
  }
  return true;
}

const SiteRule* SiteLookup::find(std::string_view matchingHost) const {
  const auto found = position(matchingHost);
  return found ? &table_->rules[*found] : nullptr;
}

std::optional<SiteRule> SiteLookup::site(std::string_view matchingHost) const {
  if (const SiteRule* rule = find(matchingHost)) return *rule;
  return std::nullopt;
}

}  // namespace palewick
