#pragma once

// The history file's own failure: a file written by a newer version. Every other failure of
// the store is the file system's error, passed on unchanged. A value; any thread.

#include <cstdint>
#include <exception>
#include <string>

namespace palewick {

class UsageStoreError : public std::exception {
 public:
  enum class Kind { newerSchema };

  static UsageStoreError newerSchema(std::int64_t found);

  Kind kind() const { return kind_; }
  // The "schemaVersion" the file holds.
  std::int64_t found() const { return found_; }

  const char* what() const noexcept override { return message_.c_str(); }

  bool operator==(const UsageStoreError& other) const {
    return kind_ == other.kind_ && found_ == other.found_;
  }

 private:
  UsageStoreError(Kind kind, std::int64_t found, std::string message);

  Kind kind_;
  std::int64_t found_;
  std::string message_;
};

}  // namespace palewick
