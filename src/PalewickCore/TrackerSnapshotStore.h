#pragma once

// Reads and writes the tracker snapshot file "running.json" in the data folder, so that a
// restart does not hand the user fresh limits. A file it cannot use loads as nothing, silently,
// and is left as it lies; the next save replaces it. Holds nothing but the folder. A value
// owned by the gray controller; main thread.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "PalewickCore/TrackerSnapshot.h"
#include "Platform/FileSystem.h"

namespace palewick {

class TrackerSnapshotStore {
 public:
  // Touches nothing on disk. `fileSystem` is borrowed and must outlive the store.
  TrackerSnapshotStore(std::filesystem::path directory, FileSystem& fileSystem);

  const std::filesystem::path& directory() const { return directory_; }
  // `directory` / "running.json".
  std::filesystem::path fileURL() const;

  // Creates the folder and its missing parents when needed and replaces the file atomically.
  // Throws FileError, or json::JsonError for a number that is not finite or a rule key that is
  // not UTF-8 (nothing is written then).
  void save(const TrackerSnapshot& snapshot) const;

  // Absent when the file is missing or unreadable, does not hold a snapshot, or holds one of
  // another schema version. Never throws.
  std::optional<TrackerSnapshot> load() const;

  // The JSON form of the file, shared with the fuzz target. `encode` throws json::JsonError as
  // `save` does; `decode` gives absent wherever `load` would.
  static std::string encode(const TrackerSnapshot& snapshot);
  static std::optional<TrackerSnapshot> decode(std::string_view bytes);

 private:
  std::filesystem::path directory_;
  FileSystem* fileSystem_;
};

}  // namespace palewick
