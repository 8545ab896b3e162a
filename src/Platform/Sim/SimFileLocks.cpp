#include "Platform/Sim/SimFileLocks.h"

#include <cerrno>

#include "Platform/FileSystem.h"

namespace palewick {

namespace fs = std::filesystem;

void SimFileLockTable::failOpen(const fs::path& path, int error) {
  openFailures_[path.lexically_normal()] = error;
}

void SimFileLockTable::failLock(const fs::path& path, int lockError) {
  lockFailures_[path.lexically_normal()] = lockError;
}

void SimFileLockTable::clearFailures() {
  openFailures_.clear();
  lockFailures_.clear();
}

void SimFileLockTable::releaseAll(int client) {
  std::erase_if(descriptors_,
                [client](const auto& entry) { return entry.second.client == client; });
}

std::optional<int> SimFileLockTable::holder(const fs::path& path) const {
  const fs::path key = path.lexically_normal();
  for (const auto& [fd, descriptor] : descriptors_) {
    if (descriptor.locked && descriptor.path == key) return descriptor.client;
  }
  return std::nullopt;
}

std::size_t SimFileLockTable::openDescriptors(int client) const {
  std::size_t count = 0;
  for (const auto& [fd, descriptor] : descriptors_) count += descriptor.client == client ? 1 : 0;
  return count;
}

int SimFileLockTable::createFolder(const fs::path& folder) {
  try {
    files_.createFolder(folder);
    return 0;
  } catch (const FileError& error) {
    return error.code().value();
  }
}

int SimFileLockTable::open(int client, const fs::path& path, int& error) {
  const fs::path key = path.lexically_normal();
  if (const auto failure = openFailures_.find(key); failure != openFailures_.end()) {
    error = failure->second;
    return -1;
  }
  if (files_.isFolder(key)) {
    error = EISDIR;
    return -1;
  }
  if (!files_.exists(key)) {
    // Created empty, as open with O_CREAT does; an existing file keeps its content.
    try {
      files_.writeFileAtomically(key, "");
    } catch (const FileError& failure) {
      error = failure.code().value();
      return -1;
    }
  }
  const int fd = nextDescriptor_++;
  descriptors_[fd] = Descriptor{.client = client, .path = key};
  error = 0;
  return fd;
}

int SimFileLockTable::lock(int client, int fd) {
  const auto found = descriptors_.find(fd);
  if (found == descriptors_.end() || found->second.client != client) return EBADF;
  Descriptor& descriptor = found->second;
  if (const auto failure = lockFailures_.find(descriptor.path); failure != lockFailures_.end()) {
    return failure->second;
  }
  for (const auto& [other, entry] : descriptors_) {
    if (other != fd && entry.locked && entry.path == descriptor.path) return EWOULDBLOCK;
  }
  descriptor.locked = true;
  return 0;
}

void SimFileLockTable::close(int client, int fd) {
  const auto found = descriptors_.find(fd);
  if (found != descriptors_.end() && found->second.client == client) descriptors_.erase(found);
}

}  // namespace palewick
