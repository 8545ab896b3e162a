#pragma once

// The application's own domain of user defaults: small values by key that outlive the process
// (the selected settings page, whether setup was seen, whether the login item was registered).
// Reads answer what was last set in this domain, also by an earlier run. A value may be of any
// property-list type, whatever the reader expects: the typed reads convert the way the system
// does and answer false or absent for what does not convert. Writes never fail for the caller.
// Main thread.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/PropertyList.h"

namespace palewick {

class Environment;

class UserDefaults {
 public:
  virtual ~UserDefaults() = default;

  // The stored value as it is; absent when the key is not set.
  virtual std::optional<plist::Value> object(std::string_view key) const = 0;

  virtual void set(std::string_view key, plist::Value value) = 0;

  // Removing a key that is not set is no error.
  virtual void remove(std::string_view key) = 0;

  // A Boolean as it is; a number is true when not zero; a text is true when it reads "yes" or
  // "true" in any case, or as a whole number other than zero. Absent and anything else: false.
  bool boolForKey(std::string_view key) const;

  // A text as it is; a number as its decimal text. Absent and anything else: absent.
  std::optional<std::string> stringForKey(std::string_view key) const;
};

// User defaults kept in one property-list file on this machine's disk, read once when
// constructed and written whole, atomically (LocalFileSystem), on every change. The file's
// folders are created owner-only (0700) when missing and the file is made owner read-write
// (0600). A missing or unreadable file reads as an empty domain; a write that fails leaves the
// value in memory for this run, and the next change writes everything again.
class FileUserDefaults final : public UserDefaults {
 public:
  explicit FileUserDefaults(std::filesystem::path file);

  // "<domain>.plist" in the application's folder "Palewick" of the user's configuration
  // folder: XDG_CONFIG_HOME when it is an absolute path, else ".config" in the home folder.
  // Absent when neither is known.
  static std::optional<std::filesystem::path> standardFile(const Environment& environment,
                                                           std::string_view domain);

  std::optional<plist::Value> object(std::string_view key) const override;
  void set(std::string_view key, plist::Value value) override;
  void remove(std::string_view key) override;

  const std::filesystem::path& file() const { return file_; }
  // Every value of the domain, as read and set.
  const plist::Dictionary& values() const { return values_; }

 private:
  void save();

  std::filesystem::path file_;
  plist::Dictionary values_;
};

}  // namespace palewick
