#include "Platform/FileManager.h"

namespace palewick {

std::string FileManager::displayName(const std::filesystem::path& atPath, const FileSystem& files) {
  std::filesystem::path path = atPath;
  if (!path.has_filename()) path = path.parent_path();  // "/Applications/Notes.app/"
  std::string name = path.filename().string();
  if (path.extension() == ".app" && path.stem() != "" && files.isFolder(path)) {
    name = path.stem().string();
  }
  return name;
}

}  // namespace palewick
