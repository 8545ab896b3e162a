#pragma once

// The rules file "rules.json" in the data folder: loading it (creating it on a first start),
// converting files of versions 1 and 2 after copying their bytes to "rules.json.bak", refusing
// newer files without touching them, and writing the rules atomically after every change. Also
// finds the data folder and moves the folder of earlier versions into place. Owned by the gray
// controller (one store per data folder); main thread.
//
// The file system and the log are borrowed: they must outlive the store.

#include <filesystem>
#include <optional>

#include "PalewickCore/RuleSet.h"
#include "Platform/Environment.h"
#include "Platform/FileSystem.h"
#include "Platform/Log.h"

namespace palewick {

class RuleStore {
 public:
  enum class FolderMove { moved, newFolderExists, noOldFolder, failed };

  static constexpr std::string_view dataFolderName = "Palewick";
  static constexpr std::string_view legacyFolderName = "PalewickApp";
  static constexpr std::string_view dataFolderVariable = "PALEWICK_DATA_DIR";

  // No file-system access.
  RuleStore(std::filesystem::path directory, FileSystem& fileSystem, Log& log);

  const std::filesystem::path& directory() const { return directory_; }
  std::filesystem::path fileURL() const;
  std::filesystem::path backupURL() const;

  // The rules in force: the file's, or fresh rules written to a new file when there is none.
  // Throws what load() or save() throws.
  RuleSet loadOrCreate();

  // The rules of the file, converted to the current version when older. Throws
  // RuleStoreError, the FileError of writing the backup, or what save() throws for the
  // converted rules.
  RuleSet load();

  // Validates and writes the rules' saving snapshot. Throws the RuleError of validation
  // (nothing written), json::JsonError when a text is not UTF-8 (nothing written), or the
  // FileError of creating the folder or writing the file (the old file stays whole).
  void save(const RuleSet& rules);

  // The store of the data folder: customDirectory, else "Palewick" in the user's application
  // data folder. Throws RuleStoreError::noDataFolder when there is neither.
  static RuleStore applicationSupport(const Environment& environment, FileSystem& fileSystem,
                                      Log& log);

  // PALEWICK_DATA_DIR when set and not empty, made absolute against the current folder.
  static std::optional<std::filesystem::path> customDirectory(const Environment& environment);

  // The user's application data folder, this machine's stand-in for Application Support:
  // XDG_DATA_HOME when set to an absolute path, else ".local/share" in the home folder. Absent
  // when neither is known.
  static std::optional<std::filesystem::path> applicationSupportFolder(
      const Environment& environment);

  // "PalewickApp" in the application data folder; absent when that folder is unknown.
  static std::optional<std::filesystem::path> legacyDirectory(const Environment& environment);

  // Moves the folder of earlier versions to `to` unless something is there already. Never
  // throws.
  static FolderMove moveLegacyFolder(const std::filesystem::path& from,
                                     const std::filesystem::path& to, FileSystem& fileSystem);

 private:
  RuleSet convertVersion1(const std::string& bytes);
  RuleSet convertVersion2(const std::string& bytes);

  std::filesystem::path directory_;
  FileSystem* fileSystem_;
  Log* log_;
};

}  // namespace palewick
