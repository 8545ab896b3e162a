#include "Platform/Sim/SimUserDefaults.h"

namespace palewick {

const plist::Dictionary& SimDefaultsStore::domain(std::string_view name) const {
  static const plist::Dictionary empty;
  const auto found = domains_.find(name);
  return found == domains_.end() ? empty : found->second;
}

void SimDefaultsStore::put(std::string_view domain, std::string_view key, plist::Value value) {
  auto found = domains_.find(domain);
  if (found == domains_.end())
    found = domains_.emplace(std::string(domain), plist::Dictionary()).first;
  found->second.insert_or_assign(std::string(key), std::move(value));
}

void SimDefaultsStore::erase(std::string_view domain, std::string_view key) {
  const auto found = domains_.find(domain);
  if (found == domains_.end()) return;
  if (const auto value = found->second.find(key); value != found->second.end()) {
    found->second.erase(value);
  }
}

std::optional<plist::Value> SimUserDefaults::object(std::string_view key) const {
  const plist::Dictionary& values = store_.domain(domain_);
  const auto found = values.find(key);
  if (found == values.end()) return std::nullopt;
  return found->second;
}

void SimUserDefaults::set(std::string_view key, plist::Value value) {
  store_.put(domain_, key, std::move(value));
}

void SimUserDefaults::remove(std::string_view key) { store_.erase(domain_, key); }

}  // namespace palewick
