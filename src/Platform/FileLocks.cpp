#include "Platform/FileLocks.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace palewick {

namespace fs = std::filesystem;

int SystemFileLocks::createFolder(const fs::path& folder) {
  // Parent first, so every folder this creates is owner-only, not only the last one.
  fs::path partial;
  for (const fs::path& component : folder) {
    partial /= component;
    if (::mkdir(partial.c_str(), 0700) == 0) continue;
    const int error = errno;
    struct stat info {};
    if (error == EEXIST && ::stat(partial.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) continue;
    return error == EEXIST ? ENOTDIR : error;
  }
  return 0;
}

int SystemFileLocks::openForLocking(const fs::path& path, int& error) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  error = fd < 0 ? errno : 0;
  return fd;
}

int SystemFileLocks::lockExclusiveNonBlocking(int fd) {
  int result = 0;
  do {
    result = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  return result == 0 ? 0 : errno;
}

void SystemFileLocks::close(int fd) { ::close(fd); }

}  // namespace palewick
