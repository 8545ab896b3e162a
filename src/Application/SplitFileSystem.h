#pragma once

// One file system made of two: the paths inside any of the given folders are those of `inside`
// (this machine's disk, for the application program's data folder), every other path is that of
// `outside` (the simulated desktop's files). A move between the two fails with EXDEV, as a
// rename across volumes does. Borrows both; main thread.

#include <filesystem>
#include <vector>

#include "Platform/FileSystem.h"

namespace palewick {

class SplitFileSystem final : public FileSystem {
 public:
  SplitFileSystem(FileSystem& inside, const std::vector<std::filesystem::path>& folders,
                  FileSystem& outside);

  bool exists(const std::filesystem::path& path) const override;
  bool isFolder(const std::filesystem::path& path) const override;
  std::string readFile(const std::filesystem::path& path) const override;
  void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes) override;
  void createFolder(const std::filesystem::path& path) override;
  void removeFile(const std::filesystem::path& path) override;
  void moveFile(const std::filesystem::path& from, const std::filesystem::path& to) override;
  std::vector<std::filesystem::path> contentsOfFolder(
      const std::filesystem::path& path) const override;

  // Whether `path` is one of the folders or lies inside one (compared lexically, normalized).
  bool isInside(const std::filesystem::path& path) const;

 private:
  FileSystem& of(const std::filesystem::path& path) const;

  FileSystem& inside_;
  std::vector<std::filesystem::path> folders_;
  FileSystem& outside_;
};

}  // namespace palewick
