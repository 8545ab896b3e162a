#include "Platform/FileSystem.h"

#include <fcntl.h>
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

// A process killed in the middle of an atomic write leaves its temporary file behind. No reader
// ever opens one, but they would pile up, so the next write of the same target clears them.
void removeLeftoverTemporaries(const fs::path& target) {
  const std::string prefix =
      target.filename().string() + std::string(LocalFileSystem::temporaryMarker);
  std::error_code code;
  const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  for (fs::directory_iterator it(folder, code), end; !code && it != end; it.increment(code)) {
    const std::string name = it->path().filename().string();
    if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0) {
      ::unlink(it->path().c_str());
    }
  }
}

void syncFolder(const fs::path& folder) {
  Descriptor fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() >= 0) ::fsync(fd.get());
}

}  // namespace

FileError::FileError(std::string operation, fs::path path, std::error_code code)
    : std::runtime_error("could not " + operation + " \"" + path.string() +
                         "\": " + code.message()),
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
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) fail("read", path);
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) fail("read", path);
  if (S_ISDIR(info.st_mode))
    throw FileError("read", path, std::make_error_code(std::errc::is_a_directory));
  std::string bytes;
  if (info.st_size > 0) bytes.reserve(static_cast<std::size_t>(info.st_size));
  std::array<char, 65536> buffer;
  for (;;) {
    const ssize_t count = ::read(fd.get(), buffer.data(), buffer.size());
    if (count < 0) {
      if (errno == EINTR) continue;
      fail("read", path);
    }
    if (count == 0) break;
    bytes.append(buffer.data(), static_cast<std::size_t>(count));
  }
  return bytes;
}

void LocalFileSystem::writeFileAtomically(const fs::path& path, std::string_view bytes) {
  removeLeftoverTemporaries(path);
  fs::path temporary = path;
  temporary += std::string(temporaryMarker) + Uuid::random().text().substr(0, 8);
  Descriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
  if (fd.get() < 0) fail("write", path);
  try {
    writeAll(fd.get(), bytes, temporary);
    if (::fsync(fd.get()) != 0) fail("write", temporary);
    if (::close(fd.release()) != 0) fail("write", temporary);
    if (::rename(temporary.c_str(), path.c_str()) != 0) fail("write", path);
  } catch (...) {
    ::unlink(temporary.c_str());
    throw;
  }
  syncFolder(path.parent_path());
}

void LocalFileSystem::createFolder(const fs::path& path) {
  std::error_code code;
  fs::create_directories(path, code);
  if (code) throw FileError("create folder", path, code);
  if (!isFolder(path))
    throw FileError("create folder", path, std::make_error_code(std::errc::not_a_directory));
}

void LocalFileSystem::removeFile(const fs::path& path) {
  if (::unlink(path.c_str()) != 0) fail("remove", path);
}

void LocalFileSystem::moveFile(const fs::path& from, const fs::path& to) {
  // renameat2 with RENAME_NOREPLACE refuses an existing target in one step, with no window in
  // which another writer's file could be replaced.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return;
  if (errno != EINVAL && errno != ENOSYS) fail("move", from);
  // File systems without it: a hard link fails on an existing target, then drop the old name.
  if (::link(from.c_str(), to.c_str()) != 0) fail("move", from);
  if (::unlink(from.c_str()) != 0) fail("move", from);
}

}  // namespace palewick
