#pragma once

// A file system held in memory whose chosen operations fail the way a full disk, a locked file
// or a failing medium makes them fail, for tests of how the stores pass such failures on. Until
// a failure is set it behaves as MemoryFileSystem. Single thread.

#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "Platform/FileSystem.h"
#include "Platform/Sim/MemoryFileSystem.h"

namespace palewick {

class FailingFileSystem final : public FileSystem {
 public:
  enum class Operation { read, write, createFolder, remove, move, list };

  // From now on `operation` fails with `code`: on every path, or only on `path` when given (for
  // a move, the path moved from). The error is the FileError the operation's own failure gives.
  void fail(Operation operation, std::errc code = std::errc::io_error,
            std::optional<std::filesystem::path> path = std::nullopt);
  // Every operation works again.
  void heal() { failures_.clear(); }

  // The FileError that `operation` on `path` throws after fail(operation, code).
  static FileError error(Operation operation, const std::filesystem::path& path, std::errc code);

  bool exists(const std::filesystem::path& path) const override;
  bool isFolder(const std::filesystem::path& path) const override;
  std::string readFile(const std::filesystem::path& path) const override;
  void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes) override;
  void createFolder(const std::filesystem::path& path) override;
  void removeFile(const std::filesystem::path& path) override;
  void moveFile(const std::filesystem::path& from, const std::filesystem::path& to) override;
  std::vector<std::filesystem::path> contentsOfFolder(
      const std::filesystem::path& path) const override;

  const std::map<std::filesystem::path, std::string>& files() const { return memory_.files(); }

 private:
  struct Failure {
    Operation operation;
    std::errc code;
    std::optional<std::filesystem::path> path;
  };

  void check(Operation operation, const std::filesystem::path& path) const;

  MemoryFileSystem memory_;
  std::vector<Failure> failures_;
};

}  // namespace palewick
