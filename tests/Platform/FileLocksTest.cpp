#include "Platform/FileLocks.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <functional>
#include <memory>

#include "Platform/Sim/MemoryFileSystem.h"
#include "Platform/Sim/SimFileLocks.h"
#include "Support/Sandbox.h"

namespace palewick {
namespace {

namespace fs = std::filesystem;

// The contract both lock implementations keep, run against this machine's open and flock in a
// sandbox folder and against the simulated desktop's table over a file system in memory.
// `files` reads back what the locks created: the local file system or the one in memory.
struct World {
  std::unique_ptr<FileSystem> files;
  std::unique_ptr<SimFileLockTable> table;
  std::unique_ptr<FileLocks> locks;
};

struct Implementation {
  const char* name;
  std::function<World()> make;
  bool onDisk;
  friend void PrintTo(const Implementation& implementation, std::ostream* out) {
    *out << implementation.name;
  }
};

class FileLocksContractTest : public ::testing::TestWithParam<Implementation> {
 protected:
  void SetUp() override {
    world = GetParam().make();
    root = GetParam().onDisk ? sandbox.path() : fs::path("/memory/root");
    world.files->createFolder(root);
  }

  FileLocks& locks() { return *world.locks; }

  int open(const fs::path& path) {
    int error = -1;
    const int fd = locks().openForLocking(path, error);
    EXPECT_GE(fd, 0) << path << ": errno " << error;
    EXPECT_EQ(error, 0);
    return fd;
  }

  testing::Sandbox sandbox;
  World world;
  fs::path root;
};

TEST_P(FileLocksContractTest, SecondDescriptorIsRefusedUntilTheFirstCloses) {
  const fs::path path = root / "lock";
  const int first = open(path);
  const int second = open(path);
  ASSERT_NE(first, second);
  EXPECT_EQ(locks().lockExclusiveNonBlocking(first), 0);
  EXPECT_EQ(locks().lockExclusiveNonBlocking(second), EWOULDBLOCK);
  EXPECT_EQ(locks().lockExclusiveNonBlocking(first), 0) << "the holder may lock again";

  locks().close(first);
  EXPECT_EQ(locks().lockExclusiveNonBlocking(second), 0);
  locks().close(second);
}

TEST_P(FileLocksContractTest, LocksOfDifferentFilesAreIndependent) {
  world.files->createFolder(root / "a");
  world.files->createFolder(root / "b");
  const int a = open(root / "a" / "lock");
  const int b = open(root / "b" / "lock");
  EXPECT_EQ(locks().lockExclusiveNonBlocking(a), 0);
  EXPECT_EQ(locks().lockExclusiveNonBlocking(b), 0);
  locks().close(a);
  locks().close(b);
}

TEST_P(FileLocksContractTest, OpenCreatesAnEmptyFileAndKeepsAnExistingOnesContent) {
  const fs::path fresh = root / "fresh";
  locks().close(open(fresh));
  EXPECT_EQ(world.files->readFile(fresh), "");

  const fs::path existing = root / "existing";
  world.files->writeFileAtomically(existing, "left by someone");
  const int fd = open(existing);
  EXPECT_EQ(locks().lockExclusiveNonBlocking(fd), 0);
  locks().close(fd);
  EXPECT_EQ(world.files->readFile(existing), "left by someone");
}

TEST_P(FileLocksContractTest, OpenFailsWithTheSystemsError) {
  struct Case {
    const char* what;
    fs::path path;
    int error;
  };
  world.files->createFolder(root / "folder");
  const Case cases[] = {
      {"a folder in the file's place", root / "folder", EISDIR},
      {"a missing folder", root / "missing" / "lock", ENOENT},
  };
  for (const Case& c : cases) {
    int error = 0;
    EXPECT_LT(locks().openForLocking(c.path, error), 0) << c.what;
    EXPECT_EQ(error, c.error) << c.what;
  }
}

TEST_P(FileLocksContractTest, CreateFolderMakesParentsAndAcceptsAnExistingOne) {
  const fs::path folder = root / "a" / "b" / "c";
  EXPECT_EQ(locks().createFolder(folder), 0);
  EXPECT_EQ(locks().createFolder(folder), 0);
  EXPECT_TRUE(world.files->isFolder(folder));

  world.files->writeFileAtomically(root / "file", "x");
  EXPECT_NE(locks().createFolder(root / "file" / "below"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Implementations, FileLocksContractTest,
    ::testing::Values(Implementation{"System",
                                     [] {
                                       World world;
                                       world.files = std::make_unique<LocalFileSystem>();
                                       world.locks = std::make_unique<SystemFileLocks>();
                                       return world;
                                     },
                                     true},
                      Implementation{"Sim",
                                     [] {
                                       World world;
                                       world.files = std::make_unique<MemoryFileSystem>();
                                       world.table =
                                           std::make_unique<SimFileLockTable>(*world.files);
                                       world.locks =
                                           std::make_unique<SimFileLocks>(*world.table, 7);
                                       return world;
                                     },
                                     false}),
    [](const auto& test) { return std::string(test.param.name); });

class SystemFileLocksTest : public testing::SandboxTest {};

TEST_F(SystemFileLocksTest, CreatesFoldersAndTheLockFileOwnerOnlyAndClosedOnExec) {
  SystemFileLocks locks;
  const fs::path folder = sandbox / "data" / "inner";
  ASSERT_EQ(locks.createFolder(folder), 0);
  int error = 0;
  const int fd = locks.openForLocking(folder / "lock", error);
  ASSERT_GE(fd, 0);
  EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0) << "a started process must not inherit it";
  locks.close(fd);

  struct Case {
    fs::path path;
    mode_t mode;
  };
  for (const Case& c :
       {Case{sandbox / "data", 0700}, Case{folder, 0700}, Case{folder / "lock", 0600}}) {
    struct stat info {};
    ASSERT_EQ(::stat(c.path.c_str(), &info), 0) << c.path;
    EXPECT_EQ(info.st_mode & 07777, c.mode) << c.path;
  }
}

class SimFileLocksTest : public ::testing::Test {
 protected:
  MemoryFileSystem files;
  SimFileLockTable table{files};
  SimFileLocks first{table, 100};
  SimFileLocks second{table, 200};
  fs::path path = "/data/.lock";

  void SetUp() override { files.createFolder("/data"); }

  int openAndLock(SimFileLocks& locks) {
    int error = 0;
    const int fd = locks.openForLocking(path, error);
    EXPECT_GE(fd, 0);
    return locks.lockExclusiveNonBlocking(fd);
  }
};

TEST_F(SimFileLocksTest, AClientsEndReleasesItsLocksAndDescriptors) {
  ASSERT_EQ(openAndLock(first), 0);
  EXPECT_EQ(table.holder(path), 100);
  EXPECT_EQ(openAndLock(second), EWOULDBLOCK);

  table.releaseAll(100);
  EXPECT_EQ(table.openDescriptors(100), 0U);
  EXPECT_EQ(table.holder(path), std::nullopt);
  EXPECT_EQ(openAndLock(second), 0);
  EXPECT_EQ(table.holder(path), 200);
}

TEST_F(SimFileLocksTest, InjectedFailuresHoldUntilCleared) {
  table.failOpen(path, EACCES);
  int error = 0;
  EXPECT_LT(first.openForLocking(path, error), 0);
  EXPECT_EQ(error, EACCES);
  EXPECT_FALSE(files.exists(path)) << "a refused open creates nothing";

  table.clearFailures();
  table.failLock("/data/./.lock", ENOLCK);
  EXPECT_EQ(openAndLock(first), ENOLCK);
  EXPECT_EQ(table.holder(path), std::nullopt);

  table.clearFailures();
  EXPECT_EQ(openAndLock(first), 0);
}

TEST_F(SimFileLocksTest, AClientCannotUseAnotherClientsDescriptor) {
  int error = 0;
  const int fd = first.openForLocking(path, error);
  EXPECT_EQ(second.lockExclusiveNonBlocking(fd), EBADF);
  second.close(fd);
  EXPECT_EQ(table.openDescriptors(100), 1U);
}

}  // namespace
}  // namespace palewick
