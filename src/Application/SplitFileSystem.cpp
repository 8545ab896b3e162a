#include "Application/SplitFileSystem.h"

#include <algorithm>
#include <cerrno>

namespace palewick {

namespace fs = std::filesystem;

namespace {

fs::path normalized(const fs::path& path) {
  fs::path result = path.lexically_normal();
  if (result.has_filename() || result == result.root_path()) return result;
  return result.parent_path();  // "a/b/" names the same folder as "a/b"
}

}  // namespace

SplitFileSystem::SplitFileSystem(FileSystem& inside, const std::vector<fs::path>& folders,
                                 FileSystem& outside)
    : inside_(inside), outside_(outside) {
  for (const auto& folder : folders) folders_.push_back(normalized(folder));
}

bool SplitFileSystem::isInside(const fs::path& path) const {
  const fs::path target = normalized(path);
  return std::ranges::any_of(folders_, [&](const fs::path& folder) {
    auto [end, rest] = std::ranges::mismatch(folder, target);
    return end == folder.end();
  });
}

FileSystem& SplitFileSystem::of(const fs::path& path) const {
  return isInside(path) ? inside_ : outside_;
}

bool SplitFileSystem::exists(const fs::path& path) const { return of(path).exists(path); }
bool SplitFileSystem::isFolder(const fs::path& path) const { return of(path).isFolder(path); }
std::string SplitFileSystem::readFile(const fs::path& path) const {
  return of(path).readFile(path);
}
void SplitFileSystem::writeFileAtomically(const fs::path& path, std::string_view bytes) {
  of(path).writeFileAtomically(path, bytes);
}
void SplitFileSystem::createFolder(const fs::path& path) { of(path).createFolder(path); }
void SplitFileSystem::removeFile(const fs::path& path) { of(path).removeFile(path); }

void SplitFileSystem::moveFile(const fs::path& from, const fs::path& to) {
  if (isInside(from) != isInside(to)) {
    throw FileError("move", from, std::error_code(EXDEV, std::generic_category()));
  }
  of(from).moveFile(from, to);
}

std::vector<fs::path> SplitFileSystem::contentsOfFolder(const fs::path& path) const {
  return of(path).contentsOfFolder(path);
}

}  // namespace palewick
