#pragma once

// The map form of rule matching, built once per tracker update from the rules in force: one
// map lookup per label of a host instead of a pass over every rule. Gives the same rule as
// RuleSet::site for every argument. Holds pointers into the rule list it was built from, which
// must outlive it unchanged. Immutable after construction; owned by the update that builds it.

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
  explicit SiteLookup(std::vector<SiteRule>&&) = delete;  // would leave the pointers dangling

  // The rule covering a key or address: app keys exactly, web hosts by the longest covering
  // rule host. Absent when none covers it.
  std::optional<SiteRule> site(std::string_view matchingHost) const;

  // The same as `site`, without the copy: a rule of the list given at construction, or null
  // when none covers it.
  const SiteRule* find(std::string_view matchingHost) const;

 private:
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept;
  };
  std::unordered_map<std::string_view, const SiteRule*, TextHash, std::equal_to<>> rules_;
};

}  // namespace palewick
