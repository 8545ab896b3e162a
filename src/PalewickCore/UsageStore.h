#pragma once

// Reads, writes and removes the usage history file "history.json" in the data folder. A file
// it cannot use is moved aside to "history.json.broken" and a fresh history takes its place; a
// file from a newer version is refused and left as it lies. Holds nothing but the folder;
// every call works on the files directly. A value owned by the usage keeper, main thread.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "PalewickCore/UsageHistory.h"
#include "PalewickCore/UsageStoreError.h"
#include "Platform/FileSystem.h"
#include "Platform/Json.h"

namespace palewick {

class UsageStore {
 public:
  struct Loaded {
    UsageHistory history;
    bool setBrokenFileAside = false;  // this load moved an unusable file aside
  };

  // Touches nothing on disk. `fileSystem` is borrowed and must outlive the store.
  UsageStore(std::filesystem::path directory, FileSystem& fileSystem);

  const std::filesystem::path& directory() const { return directory_; }
  std::filesystem::path fileURL() const;
  std::filesystem::path brokenFileURL() const;

  // Throws UsageStoreError::newerSchema for a file of a newer version and FileError when the
  // file cannot be read or an unusable one cannot be set aside; both files then stay.
  Loaded load() const;

  // Creates the folder when needed and replaces the file atomically. Throws FileError, or
  // json::JsonError for a number that is not finite (nothing is written then).
  void save(const UsageHistory& history) const;

  // Removes the history file and then the broken file, where they exist. Throws FileError at
  // the first failure.
  void clear() const;

  // The JSON form of the history file without the files, for fuzzing the decoder. `decode`
  // throws json::JsonError when the text does not fit the form.
  static std::string encode(const UsageHistory& history);
  static UsageHistory decode(std::string_view bytes);

 private:
  // The top-level "schemaVersion" when the document is an object holding an integer there.
  static std::optional<std::int64_t> schemaVersion(const json::Value& document);
  static UsageHistory decodeDocument(const json::Value& document);

  std::filesystem::path directory_;
  FileSystem* fileSystem_;
};

}  // namespace palewick
