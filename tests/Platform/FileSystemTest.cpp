#include "Platform/FileSystem.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "Support/Sandbox.h"

namespace palewick {
namespace {

namespace fs = std::filesystem;
using FileSystemTest = testing::SandboxTest;

TEST_F(FileSystemTest, AtomicWriteReplacesWholeAndLeavesNoTemporaryFile) {
  LocalFileSystem files;
  const fs::path target = sandbox / "rules.json";
  files.writeFileAtomically(target, "old");
  files.writeFileAtomically(target, "new content");
  EXPECT_EQ(files.readFile(target), "new content");
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(sandbox.path())) ++entries;
  EXPECT_EQ(entries, 1);
}

TEST_F(FileSystemTest, NextWriteClearsTemporariesLeftByAnInterruptedOne) {
  LocalFileSystem files;
  const std::string marker(LocalFileSystem::temporaryMarker);
  sandbox.write("rules.json" + marker + "1A2B3C4D", "half");
  sandbox.write("history.json" + marker + "5E6F7A8B", "other target");
  files.writeFileAtomically(sandbox / "rules.json", "whole");
  EXPECT_FALSE(files.exists(sandbox / ("rules.json" + marker + "1A2B3C4D")));
  EXPECT_TRUE(files.exists(sandbox / ("history.json" + marker + "5E6F7A8B")));
  EXPECT_EQ(sandbox.read("rules.json"), "whole");
}

TEST_F(FileSystemTest, WriteIntoMissingFolderFailsWithPathAndError) {
  LocalFileSystem files;
  const fs::path target = sandbox / "missing" / "rules.json";
  try {
    files.writeFileAtomically(target, "x");
    FAIL() << "expected a FileError";
  } catch (const FileError& error) {
    EXPECT_EQ(error.path(), target);
    EXPECT_EQ(error.code(), std::make_error_code(std::errc::no_such_file_or_directory));
  }
}

TEST_F(FileSystemTest, ReadingFailuresCarryTheSystemsError) {
  LocalFileSystem files;
  try {
    files.readFile(sandbox / "absent");
    FAIL() << "expected a FileError";
  } catch (const FileError& error) {
    EXPECT_EQ(error.code(), std::make_error_code(std::errc::no_such_file_or_directory));
  }
  EXPECT_THROW(files.readFile(sandbox.path()), FileError);
}

TEST_F(FileSystemTest, CreateFolderMakesParentsAndAcceptsAnExistingOne) {
  LocalFileSystem files;
  const fs::path folder = sandbox / "a" / "b" / "c";
  files.createFolder(folder);
  files.createFolder(folder);
  EXPECT_TRUE(files.isFolder(folder));
  EXPECT_TRUE(files.exists(folder));
  sandbox.write("plain", "x");
  EXPECT_FALSE(files.isFolder(sandbox / "plain"));
  EXPECT_THROW(files.createFolder(sandbox / "plain"), FileError);
}

TEST_F(FileSystemTest, MoveNeverReplacesAnExistingTarget) {
  LocalFileSystem files;
  sandbox.write("history.json", "current");
  sandbox.write("history.json.broken", "older");
  EXPECT_THROW(files.moveFile(sandbox / "history.json", sandbox / "history.json.broken"),
               FileError);
  EXPECT_EQ(sandbox.read("history.json.broken"), "older");
  files.removeFile(sandbox / "history.json.broken");
  files.moveFile(sandbox / "history.json", sandbox / "history.json.broken");
  EXPECT_FALSE(files.exists(sandbox / "history.json"));
  EXPECT_EQ(sandbox.read("history.json.broken"), "current");
  EXPECT_THROW(files.removeFile(sandbox / "history.json"), FileError);
}

TEST_F(FileSystemTest, MoveCarriesAWholeFolder) {
  LocalFileSystem files;
  files.createFolder(sandbox / "PalewickApp");
  sandbox.write("PalewickApp/rules.json", "{}");
  files.moveFile(sandbox / "PalewickApp", sandbox / "Palewick");
  EXPECT_EQ(sandbox.read("Palewick/rules.json"), "{}");
}

}  // namespace
}  // namespace palewick
