#include "PalewickApp/InstanceLock.h"

#include <cerrno>

#include "Platform/FileLocks.h"
#include "Platform/Log.h"

namespace palewick {

bool InstanceLock::anotherCopyIsRunning(const std::filesystem::path& in, FileLocks& locks,
                                        Log& log) {
  // A folder that cannot be created is no error of its own: the open below fails instead.
  locks.createFolder(in);
  int openError = 0;
  const int fd = locks.openForLocking(in / fileName, openError);
  if (fd < 0) {
    log.line("could not open the lock file; running without the one-copy check");
    return false;
  }
  const int lockError = locks.lockExclusiveNonBlocking(fd);
  if (lockError == 0) return false;  // Held, through the open descriptor, until the process ends.
  locks.close(fd);
  return lockError == EWOULDBLOCK;
}

}  // namespace palewick
