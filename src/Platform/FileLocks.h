#pragma once

// Advisory, exclusive file locks between processes, as the single-copy check takes them on a
// lock file in the data folder. A lock belongs to the open descriptor that took it: a second
// descriptor on the same file, in this process or another, is refused while the first holds
// it, and the lock ends when its descriptor is closed or its process ends in any way. Errors
// are errno values. Main thread.

#include <filesystem>

namespace palewick {

class FileLocks {
 public:
  virtual ~FileLocks() = default;

  // Creates `folder` and its missing parents, owner-only (0700); an existing folder is left as
  // it is. 0 on success (also when it existed), else the errno.
  virtual int createFolder(const std::filesystem::path& folder) = 0;

  // Opens `path` for reading and writing, creating it owner read-write (0600) when missing,
  // never truncating it, closed on exec. A descriptor >= 0, or -1 with the errno in `error`.
  virtual int openForLocking(const std::filesystem::path& path, int& error) = 0;

  // Takes an exclusive lock on the whole file without waiting: 0 when this descriptor now holds
  // it, else the errno (EWOULDBLOCK while another descriptor holds it).
  virtual int lockExclusiveNonBlocking(int fd) = 0;

  // Closes the descriptor, which ends its lock.
  virtual void close(int fd) = 0;
};

// This machine's open(2) and flock(2).
class SystemFileLocks final : public FileLocks {
 public:
  int createFolder(const std::filesystem::path& folder) override;
  int openForLocking(const std::filesystem::path& path, int& error) override;
  int lockExclusiveNonBlocking(int fd) override;
  void close(int fd) override;
};

}  // namespace palewick
