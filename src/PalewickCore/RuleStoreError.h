#pragma once

// Why the rules file cannot be used: written by a newer version, of a version no longer
// supported, unreadable, or no data folder to keep it in. A value; any thread.

#include <cstdint>
#include <exception>
#include <string>

namespace palewick {

class RuleStoreError : public std::exception {
 public:
  enum class Kind { newerSchema, unsupportedSchema, unreadable, noDataFolder };

  // "schemaVersion" greater than the current version.
  static RuleStoreError newerSchema(std::int64_t found);
  // "schemaVersion" of 0 or below.
  static RuleStoreError unsupportedSchema(std::int64_t found);
  // Cannot be read, is not JSON of the expected shape, or fails validation.
  static RuleStoreError unreadable();
  // Neither the environment nor the user's home names a folder for the data.
  static RuleStoreError noDataFolder();

  Kind kind() const { return kind_; }
  // The version found, for `newerSchema` and `unsupportedSchema`; 0 otherwise.
  std::int64_t found() const { return found_; }

  const char* what() const noexcept override;

  bool operator==(const RuleStoreError& other) const {
    return kind_ == other.kind_ && found_ == other.found_;
  }

 private:
  RuleStoreError(Kind kind, std::int64_t found);
  Kind kind_;
  std::int64_t found_;
  std::string description_;
};

}  // namespace palewick
