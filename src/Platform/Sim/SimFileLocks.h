#pragma once

// The simulated desktop's file locks: one world table of open lock descriptors by path and
// client (a running copy, told apart by its process id), over the world's file system, where
// lock files and their folders are created as on disk. A lock is refused while another
// descriptor holds the same path, of any client; it ends when its descriptor is closed or when
// its client ends in any way (releaseAll, which the world calls for a quit, a kill and a
// reboot alike). Failures of open and lock can be injected by path. Single thread.

#include <cstddef>
#include <map>
#include <optional>

#include "Platform/FileLocks.h"

namespace palewick {

class FileSystem;

class SimFileLockTable {
 public:
  explicit SimFileLockTable(FileSystem& files) : files_(files) {}

  // Every later open of `path` fails with `error` (EACCES, EISDIR, ...), every later lock on it
  // with `lockError` (ENOLCK, ...), until clearFailures.
  void failOpen(const std::filesystem::path& path, int error);
  void failLock(const std::filesystem::path& path, int lockError);
  void clearFailures();

  // The client ended: its descriptors close and its locks end.
  void releaseAll(int client);

  // The client holding the lock on `path`, if any.
  std::optional<int> holder(const std::filesystem::path& path) const;
  std::size_t openDescriptors(int client) const;

  int createFolder(const std::filesystem::path& folder);
  int open(int client, const std::filesystem::path& path, int& error);
  int lock(int client, int fd);
  void close(int client, int fd);

 private:
  struct Descriptor {
    int client = 0;
    std::filesystem::path path;
    bool locked = false;
  };

  FileSystem& files_;
  std::map<int, Descriptor> descriptors_;
  int nextDescriptor_ = 3;
  std::map<std::filesystem::path, int> openFailures_;
  std::map<std::filesystem::path, int> lockFailures_;
};

// One client's view of the table.
class SimFileLocks final : public FileLocks {
 public:
  SimFileLocks(SimFileLockTable& table, int client) : table_(table), client_(client) {}

  int createFolder(const std::filesystem::path& folder) override {
    return table_.createFolder(folder);
  }
  int openForLocking(const std::filesystem::path& path, int& error) override {
    return table_.open(client_, path, error);
  }
  int lockExclusiveNonBlocking(int fd) override { return table_.lock(client_, fd); }
  void close(int fd) override { table_.close(client_, fd); }

 private:
  SimFileLockTable& table_;
  int client_;
};

}  // namespace palewick
