#pragma once

// A fresh temporary folder per test, removed with everything in it when the test ends, and the
// path of the test fixtures in the source tree.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace palewick::testing {

class Sandbox {
 public:
  Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;
  ~Sandbox();

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

  void write(std::string_view name, std::string_view bytes) const;
  std::string read(std::string_view name) const;

  // Things that may lie where a data file is expected.
  void makePipe(std::string_view name) const;
  void makeLink(std::string_view name, const std::filesystem::path& target) const;
  // A file of `size` zero bytes that takes no room on disk.
  void makeSparse(std::string_view name, std::uintmax_t size) const;
  // The permission bits of an entry.
  unsigned mode(std::string_view name) const;

 private:
  std::filesystem::path path_;
};

// A gtest fixture giving each test its own sandbox.
class SandboxTest : public ::testing::Test {
 protected:
  Sandbox sandbox;
};

// tests/Fixtures/<relative> in the source tree.
std::filesystem::path fixturePath(std::string_view relative);
std::string readFixture(std::string_view relative);

}  // namespace palewick::testing
