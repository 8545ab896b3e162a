#include "Platform/FileSystem.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "Platform/Sim/MemoryFileSystem.h"
#include "Support/Sandbox.h"

namespace palewick {
namespace {

namespace fs = std::filesystem;

// The contract every file system keeps, run against the local one in a sandbox folder and
// against the one in memory.
struct Implementation {
  const char* name;
  std::function<std::unique_ptr<FileSystem>()> make;
  bool onDisk;
  friend void PrintTo(const Implementation& implementation, std::ostream* out) {
    *out << implementation.name;
  }
};

class FileSystemContractTest : public ::testing::TestWithParam<Implementation> {
 protected:
  void SetUp() override {
    files = GetParam().make();
    root = GetParam().onDisk ? sandbox.path() : fs::path("/memory/root");
    files->createFolder(root);
  }

  testing::Sandbox sandbox;
  std::unique_ptr<FileSystem> files;
  fs::path root;
};

TEST_P(FileSystemContractTest, AtomicWriteReplacesTheWholeFile) {
  const fs::path target = root / "rules.json";
  files->writeFileAtomically(target, "old and longer");
  files->writeFileAtomically(target, "new");
  EXPECT_EQ(files->readFile(target), "new");
  EXPECT_TRUE(files->exists(target));
  EXPECT_FALSE(files->isFolder(target));
}

TEST_P(FileSystemContractTest, FailuresCarryPathAndSystemError) {
  struct Case {
    const char* what;
    std::function<void()> call;
    fs::path path;
    std::errc code;
  };
  const fs::path missing = root / "missing" / "rules.json";
  const Case cases[] = {
      {"write into a missing folder", [&] { files->writeFileAtomically(missing, "x"); }, missing,
       std::errc::no_such_file_or_directory},
      {"read a missing file", [&] { files->readFile(root / "absent"); }, root / "absent",
       std::errc::no_such_file_or_directory},
      {"read a folder", [&] { files->readFile(root); }, root, std::errc::is_a_directory},
      {"remove a missing file", [&] { files->removeFile(root / "absent"); }, root / "absent",
       std::errc::no_such_file_or_directory},
  };
  for (const auto& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << c.what << ": no FileError";
    } catch (const FileError& error) {
      EXPECT_EQ(error.path(), c.path) << c.what;
      EXPECT_EQ(error.code(), std::make_error_code(c.code)) << c.what;
    }
  }
}

TEST_P(FileSystemContractTest, CreateFolderMakesParentsAndAcceptsAnExistingOne) {
  const fs::path folder = root / "a" / "b" / "c";
  files->createFolder(folder);
  files->createFolder(folder);
  EXPECT_TRUE(files->isFolder(folder));
  EXPECT_TRUE(files->isFolder(root / "a"));
  files->writeFileAtomically(root / "plain", "x");
  EXPECT_THROW(files->createFolder(root / "plain"), FileError);
  EXPECT_THROW(files->createFolder(root / "plain" / "below"), FileError);
}

TEST_P(FileSystemContractTest, MoveNeverReplacesAnExistingTarget) {
  const fs::path current = root / "history.json";
  const fs::path aside = root / "history.json.broken";
  files->writeFileAtomically(current, "current");
  files->writeFileAtomically(aside, "older");
  try {
    files->moveFile(current, aside);
    ADD_FAILURE() << "move replaced its target";
  } catch (const FileError& error) {
    EXPECT_EQ(error.code(), std::make_error_code(std::errc::file_exists));
  }
  EXPECT_EQ(files->readFile(aside), "older");
  files->removeFile(aside);
  files->moveFile(current, aside);
  EXPECT_FALSE(files->exists(current));
  EXPECT_EQ(files->readFile(aside), "current");
}

TEST_P(FileSystemContractTest, MoveCarriesAWholeFolder) {
  files->createFolder(root / "PalewickApp" / "inner");
  files->writeFileAtomically(root / "PalewickApp" / "rules.json", "{}");
  files->writeFileAtomically(root / "PalewickApp" / "inner" / "x", "y");
  files->moveFile(root / "PalewickApp", root / "Palewick");
  EXPECT_FALSE(files->exists(root / "PalewickApp"));
  EXPECT_EQ(files->readFile(root / "Palewick" / "rules.json"), "{}");
  EXPECT_EQ(files->readFile(root / "Palewick" / "inner" / "x"), "y");
}

INSTANTIATE_TEST_SUITE_P(
    Implementations, FileSystemContractTest,
    ::testing::Values(
        Implementation{"Local", [] { return std::make_unique<LocalFileSystem>(); }, true},
        Implementation{"Memory", [] { return std::make_unique<MemoryFileSystem>(); }, false}),
    [](const auto& test) { return std::string(test.param.name); });

using LocalFileSystemTest = testing::SandboxTest;

TEST_F(LocalFileSystemTest, AtomicWriteLeavesNoTemporaryFile) {
  LocalFileSystem files;
  files.writeFileAtomically(sandbox / "rules.json", "old");
  files.writeFileAtomically(sandbox / "rules.json", "new content");
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(sandbox.path())) ++entries;
  EXPECT_EQ(entries, 1);
}

TEST_F(LocalFileSystemTest, NextWriteClearsTemporariesLeftByAnInterruptedOne) {
  LocalFileSystem files;
  const std::string marker(LocalFileSystem::temporaryMarker);
  sandbox.write("rules.json" + marker + "1A2B3C4D", "half");
  sandbox.write("history.json" + marker + "5E6F7A8B", "other target");
  files.writeFileAtomically(sandbox / "rules.json", "whole");
  EXPECT_FALSE(files.exists(sandbox / ("rules.json" + marker + "1A2B3C4D")));
  EXPECT_TRUE(files.exists(sandbox / ("history.json" + marker + "5E6F7A8B")));
  EXPECT_EQ(sandbox.read("rules.json"), "whole");
}

}  // namespace
}  // namespace palewick
