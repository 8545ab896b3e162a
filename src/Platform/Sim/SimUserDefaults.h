#pragma once

// The simulated desktop's user defaults: one world store of domains (bundle identifiers) that
// outlives every client, so a restarted copy reads what the previous one set; and the view one
// client has of its own domain. Tests and scenarios put any value under any key, wrong-typed
// ones included, through the store. A domain may be kept in a file on this machine's disk
// instead of memory (the application program's, so that it outlasts the program). Single
// thread.

#include <map>
#include <string>

#include "Platform/UserDefaults.h"

namespace palewick {

class SimDefaultsStore {
 public:
  // The domain's values; an unknown domain is empty.
  const plist::Dictionary& domain(std::string_view name) const;

  // Sets a value as any client would, of any type: `put("com.palewick", "SettingsPage",
  // {std::int64_t{7}})` stores a number where a text is expected.
  void put(std::string_view domain, std::string_view key, plist::Value value);
  void erase(std::string_view domain, std::string_view key);

  // Every domain forgets everything, as a new user account would.
  void clear();

  // From now on the domain's values are those of `file`, and every change is written there;
  // what the domain held in memory is dropped. Null: back to memory, empty. The file must
  // outlive its use here.
  void keepInFile(std::string_view domain, FileUserDefaults* file);

 private:
  std::map<std::string, plist::Dictionary, std::less<>> domains_;
  std::map<std::string, FileUserDefaults*, std::less<>> files_;
};

class SimUserDefaults final : public UserDefaults {
 public:
  SimUserDefaults(SimDefaultsStore& store, std::string domain)
      : store_(store), domain_(std::move(domain)) {}

  std::optional<plist::Value> object(std::string_view key) const override;
  void set(std::string_view key, plist::Value value) override;
  void remove(std::string_view key) override;

 private:
  SimDefaultsStore& store_;
  std::string domain_;
};

}  // namespace palewick
