#include "Platform/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>

#include "Platform/Uuid.h"

namespace palewick {

namespace fs = std::filesystem;

namespace {

std::error_code lastError() { return {errno, std::generic_category()}; }

[[noreturn]] void fail(std::string operation, const fs::path& path) {
  throw FileError(std::move(operation), path, lastError());
}

// Closes a descriptor on every path out of a function.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept : fd_(other.release()) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

void writeAll(int fd, std::string_view bytes, const fs::path& path) {
  const char* next = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, next, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      fail("write", path);
    }
    next += written;
    left -= static_cast<std::size_t>(written);
  }
}

// Whether `name` still names the file open as `fd`.
bool namesOpenFile(const fs::path& name, int fd) {
  struct stat named {};
  struct stat open {};
  return ::lstat(name.c_str(), &named) == 0 && ::fstat(fd, &open) == 0 &&
         named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

// A process killed in the middle of an atomic write leaves its temporary file behind. No reader
// ever opens one, but they would pile up, so the next write of the same target clears them. A
// writer holds a lock on its temporary file until the file is renamed, so one that is locked
// belongs to a live writer (of this or another process) and stays; a killed writer's lock died
// with it.
void removeLeftoverTemporaries(const fs::path& target) {
  const std::string prefix =
      target.filename().string() + std::string(LocalFileSystem::temporaryMarker);
  std::error_code code;
  const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  for (fs::directory_iterator it(folder, code), end; !code && it != end; it.increment(code)) {
    const std::string name = it->path().filename().string();
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    Descriptor fd(
        ::open(it->path().c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0 || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;
    // Removed while the lock is held, and only while the name is still the file locked: a
    // writer that renamed it meanwhile has made it the target.
    if (namesOpenFile(it->path(), fd.get())) ::unlink(it->path().c_str());
  }
}

// Creates a new temporary file for `path`, open for writing and locked. A remover may take the
// lock in the moment between creating the file and locking it; the name is then gone once the
// lock is ours, and another name is tried.
Descriptor createLockedTemporary(const fs::path& path, fs::path& temporary) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    temporary = path;
    temporary += std::string(LocalFileSystem::temporaryMarker) + Uuid::random().text().substr(0, 8);
    Descriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                         LocalFileSystem::fileMode));
    if (fd.get() < 0) {
      if (errno == EEXIST) continue;
      fail("write", path);
    }
    while (::flock(fd.get(), LOCK_EX) != 0) {
      if (errno != EINTR) fail("write", temporary);
    }
    if (namesOpenFile(temporary, fd.get())) return fd;
  }
  throw FileError("write", path, std::make_error_code(std::errc::resource_unavailable_try_again));
}

void syncFolder(const fs::path& folder) {
  Descriptor fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() >= 0) ::fsync(fd.get());
}

}  // namespace

FileError::FileError(std::string operation, fs::path path, std::error_code code,
                     const std::string& reason)
    : std::runtime_error("could not " + operation + " \"" + path.string() +
                         "\": " + (reason.empty() ? code.message() : reason)),
      operation_(std::move(operation)),
      path_(std::move(path)),
      code_(code) {}

bool LocalFileSystem::exists(const fs::path& path) const {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

bool LocalFileSystem::isFolder(const fs::path& path) const {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string LocalFileSystem::readFile(const fs::path& path) const {
  // Opened without waiting, so that a named pipe or a device in the file's place cannot hold
  // the program up before it is refused below.
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) fail("read", path);
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) fail("read", path);
  if (S_ISDIR(info.st_mode))
    throw FileError("read", path, std::make_error_code(std::errc::is_a_directory));
  if (!S_ISREG(info.st_mode)) {
    throw FileError("read", path, std::make_error_code(std::errc::invalid_argument),
                    "it is not a regular file");
  }
  const auto tooLarge = [&] {
    return FileError(
        "read", path, std::make_error_code(std::errc::file_too_large),
        "it is larger than the " + std::to_string(maxFileSize >> 20) + " MiB a data file may hold");
  };
  if (static_cast<std::uintmax_t>(info.st_size) > maxFileSize) throw tooLarge();
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(info.st_size));
  // read() fills what is used of it.
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-member-init)
  std::array<char, 65536> buffer;
  for (;;) {
    const ssize_t count = ::read(fd.get(), buffer.data(), buffer.size());
    if (count < 0) {
      if (errno == EINTR) continue;
      fail("read", path);
    }
    if (count == 0) break;
    // A file that grows while it is read is held to the limit too.
    if (static_cast<std::size_t>(count) > maxFileSize - bytes.size()) throw tooLarge();
    bytes.append(buffer.data(), static_cast<std::size_t>(count));
  }
  return bytes;
}

void LocalFileSystem::writeFileAtomically(const fs::path& path, std::string_view bytes) {
  removeLeftoverTemporaries(path);
  fs::path temporary;
  Descriptor fd = createLockedTemporary(path, temporary);
  try {
    writeAll(fd.get(), bytes, temporary);
    if (::fsync(fd.get()) != 0) fail("write", temporary);
    // Renamed while still locked, so that no remover takes it for a leftover. The bytes are on
    // disk by now, so closing it afterwards cannot lose them.
    if (::rename(temporary.c_str(), path.c_str()) != 0) fail("write", path);
  } catch (...) {
    ::unlink(temporary.c_str());
    throw;
  }
  syncFolder(path.parent_path());
}

void LocalFileSystem::createFolder(const fs::path& path) {
  // Each missing folder is made owner-only; folders that exist keep their mode.
  const fs::path absolute =
      path.is_absolute() ? path.lexically_normal() : fs::absolute(path).lexically_normal();
  fs::path step;
  for (const fs::path& part : absolute) {
    if (part.empty()) continue;
    step /= part;
    if (isFolder(step)) continue;
    if (::mkdir(step.c_str(), folderMode) != 0 && errno != EEXIST) fail("create folder", path);
  }
  if (!isFolder(path))
    throw FileError("create folder", path, std::make_error_code(std::errc::not_a_directory));
}

void LocalFileSystem::removeFile(const fs::path& path) {
  if (::unlink(path.c_str()) != 0) fail("remove", path);
}

void LocalFileSystem::moveFile(const fs::path& from, const fs::path& to) {
  // renameat2 with RENAME_NOREPLACE refuses an existing target in one step, with no window in
  // which another writer's file could be replaced.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
    if (errno != EINVAL && errno != ENOSYS) fail("move", from);
    // File systems without it: a hard link fails on an existing target, then drop the old name.
    if (::link(from.c_str(), to.c_str()) != 0) fail("move", from);
    if (::unlink(from.c_str()) != 0) fail("move", from);
  }
  // A file set aside is the user's data like the files written here, whatever mode an earlier
  // version gave it.
  struct stat info {};
  if (::lstat(to.c_str(), &info) == 0 && S_ISREG(info.st_mode)) ::chmod(to.c_str(), fileMode);
}

std::vector<fs::path> LocalFileSystem::contentsOfFolder(const fs::path& path) const {
  DIR* folder = ::opendir(path.c_str());
  if (folder == nullptr) fail("list", path);
  std::vector<fs::path> contents;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(folder);
    if (entry == nullptr) break;
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    contents.push_back(path / name);
  }
  const int error = errno;
  ::closedir(folder);
  if (error != 0) throw FileError("list", path, {error, std::generic_category()});
  return contents;
}

}  // namespace palewick
