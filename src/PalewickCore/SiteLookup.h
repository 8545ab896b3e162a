#pragma once

// The map form of rule matching: one map lookup per label of a host instead of a pass over
// every rule. Gives the same rule as RuleSet::site for every argument. A value: it keeps its own
// copy of the rules it was built from, shared read-only between its copies, so nothing done to
// that list or its rule set afterwards (rules added or removed, the set copied, moved or gone)
// changes an answer. Positions refer to the list as it was at building; `hasKeysOf` tells
// whether another list has the same keys in the same order, so that they serve for it too.
// Immutable after construction; the visit tracker keeps one across updates.

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "PalewickCore/SiteRule.h"

namespace palewick {

class SiteLookup {
 public:
  // Every rule is offered under its host in list order; the first rule of a host stays.
  explicit SiteLookup(const std::vector<SiteRule>& rules);

  // Copies share the rules; a moved-from lookup answers as before.
  SiteLookup(const SiteLookup&) = default;
  SiteLookup& operator=(const SiteLookup&) = default;

  // The rule covering a key or address: app keys exactly, web hosts by the longest covering
  // rule host. Absent when none covers it.
  std::optional<SiteRule> site(std::string_view matchingHost) const;

  // The same as `site`, without the copy: null when none covers it. The rule lives as long as
  // this lookup or a copy of it.
  const SiteRule* find(std::string_view matchingHost) const;

  // The list position of the rule `site` gives. Costs time linear in the length of the
  // argument, whatever its number of labels; an argument that is already a normalized host is
  // looked up without allocating.
  std::optional<std::size_t> position(std::string_view matchingHost) const;

  // The position of the first rule whose key is exactly `key`.
  std::optional<std::size_t> positionOfKey(std::string_view key) const;

  // The position of the first rule with the same key as the rule at `position`.
  std::size_t firstOf(std::size_t position) const;

  // Whether `rules` holds exactly the keys this lookup was built from, in the same order.
  bool hasKeysOf(const std::vector<SiteRule>& rules) const;

 private:
  struct Table;
  std::optional<std::size_t> positionCovering(std::string_view host) const;

  std::shared_ptr<const Table> table_;
};

}  // namespace palewick
