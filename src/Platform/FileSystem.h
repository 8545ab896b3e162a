#pragma once

// Whole-file access to the local file system, behind an interface so stores can be tested
// against injected failures. Every failure is a FileError carrying the path and the system's
// own error, which callers pass on unchanged. Main thread.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace palewick {

class FileError : public std::runtime_error {
 public:
  // The message is "could not <operation> "<path>": " and `reason` when given, else the
  // system's text for `code`.
  FileError(std::string operation, std::filesystem::path path, std::error_code code,
            const std::string& reason = {});

  const std::string& operation() const { return operation_; }
  const std::filesystem::path& path() const { return path_; }
  std::error_code code() const { return code_; }

  bool operator==(const FileError& other) const {
    return operation_ == other.operation_ && path_ == other.path_ && code_ == other.code_;
  }

 private:
  std::string operation_;
  std::filesystem::path path_;
  std::error_code code_;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  virtual bool exists(const std::filesystem::path& path) const = 0;
  virtual bool isFolder(const std::filesystem::path& path) const = 0;

  // The largest file readFile reads: far above any data file the program writes (a usage
  // history of 400 days with a hundred sites a day takes about 8 MiB) and small enough that
  // holding and parsing it cannot exhaust memory.
  static constexpr std::uintmax_t maxFileSize = std::uintmax_t{32} << 20;

  // Reads regular files only: anything else (a named pipe, a device, a socket) fails with
  // EINVAL, a folder with EISDIR, and a file above maxFileSize with EFBIG.
  virtual std::string readFile(const std::filesystem::path& path) const = 0;

  // Readers see the old content or the new, whole: the bytes go to a temporary file in the same
  // folder, are flushed to disk, and the temporary file is renamed over `path`. The file is
  // readable and writable by its owner only.
  virtual void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes) = 0;

  // Creates `path` and its missing parents, each for its owner only; an existing folder is fine
  // and keeps its mode.
  virtual void createFolder(const std::filesystem::path& path) = 0;

  virtual void removeFile(const std::filesystem::path& path) = 0;

  // Fails with EEXIST when `to` exists already; never replaces it. A file moved is left
  // readable and writable by its owner only.
  virtual void moveFile(const std::filesystem::path& from, const std::filesystem::path& to) = 0;

  // The files and folders directly inside `path`, each as `path` / its name, without "." and
  // "..". The local file system keeps the system's order (none in particular); the one in
  // memory sorts. A missing folder fails with ENOENT, a file in its place with ENOTDIR.
  virtual std::vector<std::filesystem::path> contentsOfFolder(
      const std::filesystem::path& path) const = 0;
};

class LocalFileSystem final : public FileSystem {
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

  // Temporary files of an atomic write are named after the target with this marker and a
  // random suffix. A crash can leave one behind; no reader ever opens it, and the next write
  // of the same target removes it. A writer holds an advisory lock (flock) on its temporary
  // file until it is renamed, which keeps other writers from taking it for a leftover.
  static constexpr std::string_view temporaryMarker = ".palewick-tmp-";

  static constexpr mode_t fileMode = 0600;
  static constexpr mode_t folderMode = 0700;
};

}  // namespace palewick
