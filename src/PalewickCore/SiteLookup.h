#pragma once

// The map form of rule matching: one map lookup per label of a host instead of a pass over
// every rule. Gives the same rule as RuleSet::site for every argument. Keeps its own copy of the
// rule keys and answers with positions in the rule list it was built from, so it can serve as
// long as a list has the same keys in the same order; `site` and `find` read the list itself,
// which must still be alive for them. Immutable after construction; the visit tracker keeps one
// across updates.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "PalewickCore/SiteRule.h"

namespace palewick {

class SiteLookup {
 public:
  // Every rule is offered under its host in list order; the first rule of a host stays.
  explicit SiteLookup(const std::vector<SiteRule>& rules);
  explicit SiteLookup(std::vector<SiteRule>&&) = delete;  // `site` would read a dead list

  // The rule covering a key or address: app keys exactly, web hosts by the longest covering
  // rule host. Absent when none covers it.
  std::optional<SiteRule> site(std::string_view matchingHost) const;

  // The same as `site`, without the copy: null when none covers it.
  const SiteRule* find(std::string_view matchingHost) const;

  // The list position of the rule `site` gives.
  std::optional<std::size_t> position(std::string_view matchingHost) const;

  // The position of the first rule whose key is exactly `key`.
  std::optional<std::size_t> positionOfKey(std::string_view key) const;

  // The position of the first rule with the same key as the rule at `position`.
  std::size_t firstOf(std::size_t position) const { return firstOf_[position]; }

  // Whether `rules` holds exactly the keys this lookup was built from, in the same order.
  bool hasKeysOf(const std::vector<SiteRule>& rules) const;

 private:
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept;
  };
  std::vector<std::string> keys_;
  std::unordered_map<std::string, std::size_t, TextHash, std::equal_to<>> first_;
  std::vector<std::size_t> firstOf_;
  const std::vector<SiteRule>* rules_;
};

}  // namespace palewick
