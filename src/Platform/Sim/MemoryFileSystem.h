#pragma once

// A file system held in memory, for fuzz targets and tests that need no disk: files and folders
// by absolute path, with the same failures the local one reports (missing folder, missing file,
// existing target of a move). Single thread.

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

  const std::map<std::filesystem::path, std::string>& files() const { return files_; }

 private:
  std::map<std::filesystem::path, std::string> files_;
  std::set<std::filesystem::path> folders_{"/"};
};

}  // namespace palewick
