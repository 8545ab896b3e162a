#pragma once

// A file system held in memory, for fuzz targets and tests that need no disk: files and folders
// by absolute path, with the same failures the local one reports (missing folder, missing file,
// existing target of a move). It counts how often each path was read or listed, so a test can
// tell what a reader reads once and what it reads again. Single thread.

#include <map>
#include <set>

#include "Platform/FileSystem.h"

namespace palewick {

class MemoryFileSystem final : public FileSystem {
 public:
  bool exists(const std::filesystem::path& path) const override;
  bool isFolder(const std::filesystem::path& path) const override;
  std::string readFile(const std::filesystem::path& path) const override;
  void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes) override;
  void createFolder(const std::filesystem::path& path) override;
  void removeFile(const std::filesystem::path& path) override;
  void moveFile(const std::filesystem::path& from, const std::filesystem::path& to) override;
  std::vector<std::filesystem::path> contentsOfFolder(
      const std::filesystem::path& path) const override;

  const std::map<std::filesystem::path, std::string>& files() const { return files_; }
  // How often readFile or contentsOfFolder was called on `path`, failed calls included.
  int readCount(const std::filesystem::path& path) const;

 private:
  std::map<std::filesystem::path, std::string> files_;
  std::set<std::filesystem::path> folders_{"/"};
  mutable std::map<std::filesystem::path, int> reads_;
};

}  // namespace palewick
