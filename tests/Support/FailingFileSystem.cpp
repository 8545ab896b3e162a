#include "Support/FailingFileSystem.h"

namespace palewick {

namespace fs = std::filesystem;

namespace {

// The operation names MemoryFileSystem and LocalFileSystem give their own failures.
std::string nameOf(FailingFileSystem::Operation operation) {
  switch (operation) {
    case FailingFileSystem::Operation::read:
      return "read";
    case FailingFileSystem::Operation::write:
      return "write";
    case FailingFileSystem::Operation::createFolder:
      return "create folder";
    case FailingFileSystem::Operation::remove:
      return "remove";
    case FailingFileSystem::Operation::move:
      return "move";
    case FailingFileSystem::Operation::list:
      return "list";
  }
  return "use";
}

}  // namespace

void FailingFileSystem::fail(Operation operation, std::errc code, std::optional<fs::path> path) {
  if (path) path = path->lexically_normal();
  failures_.push_back({operation, code, std::move(path)});
}

FileError FailingFileSystem::error(Operation operation, const fs::path& path, std::errc code) {
  return FileError(nameOf(operation), path, std::make_error_code(code));
}

void FailingFileSystem::check(Operation operation, const fs::path& path) const {
  for (const Failure& failure : failures_) {
    if (failure.operation == operation &&
        (!failure.path || *failure.path == path.lexically_normal())) {
      throw error(operation, path, failure.code);
    }
  }
}

bool FailingFileSystem::exists(const fs::path& path) const { return memory_.exists(path); }

bool FailingFileSystem::isFolder(const fs::path& path) const { return memory_.isFolder(path); }

std::string FailingFileSystem::readFile(const fs::path& path) const {
  check(Operation::read, path);
  return memory_.readFile(path);
}

void FailingFileSystem::writeFileAtomically(const fs::path& path, std::string_view bytes) {
  check(Operation::write, path);
  memory_.writeFileAtomically(path, bytes);
}

void FailingFileSystem::createFolder(const fs::path& path) {
  check(Operation::createFolder, path);
  memory_.createFolder(path);
}

void FailingFileSystem::removeFile(const fs::path& path) {
  check(Operation::remove, path);
  memory_.removeFile(path);
}

void FailingFileSystem::moveFile(const fs::path& from, const fs::path& to) {
  check(Operation::move, from);
  memory_.moveFile(from, to);
}

std::vector<fs::path> FailingFileSystem::contentsOfFolder(const fs::path& path) const {
  check(Operation::list, path);
  return memory_.contentsOfFolder(path);
}

}  // namespace palewick
