#include "Support/Sandbox.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace palewick::testing {

namespace fs = std::filesystem;

Sandbox::Sandbox() {
  std::string pattern = (fs::temp_directory_path() / "palewick-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

Sandbox::~Sandbox() {
  std::error_code ignored;
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}

void Sandbox::write(std::string_view name, std::string_view bytes) const {
  std::ofstream out(path_ / name, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("could not write " + std::string(name));
}

std::string Sandbox::read(std::string_view name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  if (!in) throw std::runtime_error("could not read " + std::string(name));
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void Sandbox::makePipe(std::string_view name) const {
  if (::mkfifo((path_ / name).c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
}

void Sandbox::makeLink(std::string_view name, const fs::path& target) const {
  fs::create_symlink(target, path_ / name);
}

void Sandbox::makeSparse(std::string_view name, std::uintmax_t size) const {
  write(name, "");
  fs::resize_file(path_ / name, size);
}

unsigned Sandbox::mode(std::string_view name) const {
  struct stat info {};
  if (::lstat((path_ / name).c_str(), &info) != 0) throw std::runtime_error("lstat failed");
  return info.st_mode & 07777;
}

fs::path fixturePath(std::string_view relative) {
  const char* root = std::getenv("PALEWICK_TEST_SOURCE_DIR");
  fs::path base = root != nullptr ? fs::path(root) : fs::path(PALEWICK_SOURCE_DIR);
  return base / "tests" / "Fixtures" / relative;
}

std::string readFixture(std::string_view relative) {
  std::ifstream in(fixturePath(relative), std::ios::binary);
  if (!in) throw std::runtime_error("missing fixture " + std::string(relative));
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace palewick::testing
