#include "Platform/Sim/MemoryFileSystem.h"

namespace palewick {

namespace fs = std::filesystem;

namespace {

fs::path normal(const fs::path& path) { return path.lexically_normal(); }

[[noreturn]] void fail(std::string operation, const fs::path& path, std::errc code) {
  throw FileError(std::move(operation), path, std::make_error_code(code));
}

}  // namespace

bool MemoryFileSystem::exists(const fs::path& path) const {
  return files_.count(normal(path)) > 0 || folders_.count(normal(path)) > 0;
}

bool MemoryFileSystem::isFolder(const fs::path& path) const {
  return folders_.count(normal(path)) > 0;
}

std::string MemoryFileSystem::readFile(const fs::path& path) const {
  ++reads_[normal(path)];
  if (isFolder(path)) fail("read", path, std::errc::is_a_directory);
  const auto found = files_.find(normal(path));
  if (found == files_.end()) fail("read", path, std::errc::no_such_file_or_directory);
  if (found->second.size() > maxFileSize) fail("read", path, std::errc::file_too_large);
  return found->second;
}

void MemoryFileSystem::writeFileAtomically(const fs::path& path, std::string_view bytes) {
  const fs::path target = normal(path);
  if (!isFolder(target.parent_path())) fail("write", path, std::errc::no_such_file_or_directory);
  if (isFolder(target)) fail("write", path, std::errc::is_a_directory);
  files_[target] = std::string(bytes);
}

void MemoryFileSystem::createFolder(const fs::path& path) {
  const fs::path target = normal(path);
  for (fs::path step = target; !step.empty(); step = step.parent_path()) {
    if (files_.count(step) > 0) fail("create folder", path, std::errc::not_a_directory);
    if (step == step.parent_path()) break;
  }
  for (fs::path step = target; !step.empty() && !isFolder(step); step = step.parent_path()) {
    folders_.insert(step);
  }
}

void MemoryFileSystem::removeFile(const fs::path& path) {
  if (files_.erase(normal(path)) == 0) fail("remove", path, std::errc::no_such_file_or_directory);
}

void MemoryFileSystem::moveFile(const fs::path& from, const fs::path& to) {
  const fs::path source = normal(from);
  const fs::path target = normal(to);
  if (exists(target)) fail("move", from, std::errc::file_exists);
  if (!isFolder(target.parent_path())) fail("move", from, std::errc::no_such_file_or_directory);
  if (const auto found = files_.find(source); found != files_.end()) {
    files_[target] = std::move(found->second);
    files_.erase(found);
    return;
  }
  if (!isFolder(source)) fail("move", from, std::errc::no_such_file_or_directory);
  // A folder carries everything below it.
  const std::string prefix = source.string() + "/";
  auto rebase = [&](const fs::path& path) {
    return fs::path(target.string() + path.string().substr(source.string().size()));
  };
  std::map<fs::path, std::string> files;
  for (auto& [path, bytes] : files_) {
    files[path.string().rfind(prefix, 0) == 0 ? rebase(path) : path] = std::move(bytes);
  }
  std::set<fs::path> folders;
  for (const auto& path : folders_) {
    folders.insert(path == source || path.string().rfind(prefix, 0) == 0 ? rebase(path) : path);
  }
  files_ = std::move(files);
  folders_ = std::move(folders);
}

std::vector<fs::path> MemoryFileSystem::contentsOfFolder(const fs::path& path) const {
  const fs::path folder = normal(path);
  ++reads_[folder];
  if (files_.count(folder) > 0) fail("list", path, std::errc::not_a_directory);
  if (!isFolder(folder)) fail("list", path, std::errc::no_such_file_or_directory);
  std::set<std::string> names;
  const auto collect = [&](const fs::path& entry) {
    if (entry != folder && entry.parent_path() == folder) names.insert(entry.filename().string());
  };
  for (const auto& [file, bytes] : files_) collect(file);
  for (const auto& inner : folders_) collect(inner);
  std::vector<fs::path> contents;
  for (const auto& name : names) contents.push_back(path / name);
  return contents;
}

int MemoryFileSystem::readCount(const fs::path& path) const {
  const auto found = reads_.find(normal(path));
  return found == reads_.end() ? 0 : found->second;
}

}  // namespace palewick
