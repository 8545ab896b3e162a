#include "Application/SplitFileSystem.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "Platform/Sim/MemoryFileSystem.h"

namespace palewick {
namespace {

namespace fs = std::filesystem;

class SplitFileSystemTest : public ::testing::Test {
 protected:
  MemoryFileSystem disk;
  MemoryFileSystem world;
  SplitFileSystem files{disk, {"/home/ann/data/", "/home/ann/old"}, world};
};

TEST_F(SplitFileSystemTest, OnlyPathsInsideTheFoldersGoToTheDisk) {
  struct Case {
    const char* path;
    bool inside;
  };
  const Case cases[] = {
      {"/home/ann/data", true},
      {"/home/ann/data/", true},
      {"/home/ann/data/rules.json", true},
      {"/home/ann/./data/sub/../rules.json", true},
      {"/home/ann/old/rules.json", true},
      {"/home/ann/data2/rules.json", false},
      {"/home/ann/dat", false},
      {"/home/ann", false},
      {"/home/ann/data/../other/rules.json", false},
      {"/Applications/Chrome.app/Contents/Info.plist", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(files.isInside(c.path), c.inside) << c.path;
    const fs::path file = fs::path(c.path) / "probe";
    files.createFolder(fs::path(c.path));
    files.writeFileAtomically(file, "x");
    EXPECT_EQ(disk.exists(file), c.inside) << c.path;
    EXPECT_EQ(world.exists(file), !c.inside) << c.path;
  }
}

TEST_F(SplitFileSystemTest, AMoveWithinOneSideWorksAndAcrossFailsAsAcrossVolumes) {
  files.createFolder("/home/ann/old");
  files.writeFileAtomically("/home/ann/old/rules.json", "{}");
  files.moveFile("/home/ann/old", "/home/ann/data");
  EXPECT_EQ(disk.readFile("/home/ann/data/rules.json"), "{}");

  try {
    files.moveFile("/home/ann/data", "/home/ann/elsewhere");
    FAIL() << "moved across";
  } catch (const FileError& error) {
    EXPECT_EQ(error.code().value(), EXDEV);
  }
  EXPECT_TRUE(disk.exists("/home/ann/data/rules.json"));
}

}  // namespace
}  // namespace palewick
