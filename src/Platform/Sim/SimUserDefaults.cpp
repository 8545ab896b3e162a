#include "Platform/Sim/SimUserDefaults.h"

namespace palewick {

const plist::Dictionary& SimDefaultsStore::domain(std::string_view name) const {
  static const plist::Dictionary empty;
  if (const auto file = files_.find(name); file != files_.end()) return file->second->values();
  const auto found = domains_.find(name);
  return found == domains_.end() ? empty : found->second;
}

void SimDefaultsStore::put(std::string_view domain, std::string_view key, plist::Value value) {
  if (const auto file = files_.find(domain); file != files_.end()) {
    file->second->set(key, std::move(value));
    return;
  }
  auto found = domains_.find(domain);
  if (found == domains_.end())
    found = domains_.emplace(std::string(domain), plist::Dictionary()).first;
  found->second.insert_or_assign(std::string(key), std::move(value));
}

void SimDefaultsStore::erase(std::string_view domain, std::string_view key) {
  if (const auto file = files_.find(domain); file != files_.end()) {
    file->second->remove(key);
    return;
  }
  const auto found = domains_.find(domain);
  if (found == domains_.end()) return;
  if (const auto value = found->second.find(key); value != found->second.end()) {
    found->second.erase(value);
  }
}

void SimDefaultsStore::clear() {
  domains_.clear();
  for (const auto& [name, file] : files_) {
    while (!file->values().empty()) file->remove(file->values().begin()->first);
  }
}

void SimDefaultsStore::keepInFile(std::string_view domain, FileUserDefaults* file) {
  domains_.erase(std::string(domain));
  if (file) {
    files_.insert_or_assign(std::string(domain), file);
  } else if (const auto found = files_.find(domain); found != files_.end()) {
    files_.erase(found);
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
