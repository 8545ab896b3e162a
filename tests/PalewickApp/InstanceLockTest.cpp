#include "PalewickApp/InstanceLock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "Platform/FileLocks.h"
#include "Platform/Sim/MemoryFileSystem.h"
#include "Platform/Sim/SimFileLocks.h"
#include "Support/RecordingLog.h"
#include "Support/Sandbox.h"

namespace palewick {
namespace {

namespace fs = std::filesystem;

constexpr const char* cannotOpen =
    "could not open the lock file; running without the one-copy check";

class InstanceLockTest : public testing::SandboxTest {
 protected:
  bool anotherCopyIsRunning(const fs::path& folder) {
    return InstanceLock::anotherCopyIsRunning(folder, locks, log);
  }

  SystemFileLocks locks;
  RecordingLog log;
};

TEST_F(InstanceLockTest, FirstStartCreatesTheFolderOwnerOnlyAndAnEmptyLockFile) {
  const fs::path folder = sandbox / "Application Support" / "Palewick";
  EXPECT_FALSE(anotherCopyIsRunning(folder));

  struct stat info {};
  ASSERT_EQ(::stat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0700U);
  ASSERT_EQ(::stat((folder / ".palewick.lock").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600U);
  EXPECT_EQ(info.st_size, 0);
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(InstanceLockTest, ASecondCheckOnTheSameFolderIsRefusedAndAnotherFolderIsNot) {
  // The lock belongs to the descriptor, so a second check conflicts even within one process.
  EXPECT_FALSE(anotherCopyIsRunning(sandbox / "one"));
  EXPECT_TRUE(anotherCopyIsRunning(sandbox / "one"));
  EXPECT_FALSE(anotherCopyIsRunning(sandbox / "two"));
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(InstanceLockTest, AnExistingLockFileKeepsItsContent) {
  sandbox.write(".palewick.lock", "left behind");
  EXPECT_FALSE(anotherCopyIsRunning(sandbox.path()));
  EXPECT_EQ(sandbox.read(".palewick.lock"), "left behind");
}

TEST_F(InstanceLockTest, AFolderInPlaceOfTheLockFileRunsWithoutTheCheck) {
  fs::create_directory(sandbox / ".palewick.lock");
  EXPECT_FALSE(anotherCopyIsRunning(sandbox.path()));
  EXPECT_EQ(log.lines(), std::vector<std::string>{cannotOpen});
}

TEST_F(InstanceLockTest, AFolderThatCannotBeCreatedRunsWithoutTheCheck) {
  sandbox.write("file", "");
  EXPECT_FALSE(anotherCopyIsRunning(sandbox / "file" / "Palewick"));
  EXPECT_EQ(log.lines(), std::vector<std::string>{cannotOpen});
}

// Another process takes the lock and holds it until it is told to go, then either exits or is
// killed; the lock is free again afterwards in both cases.
TEST_F(InstanceLockTest, TheLockOfAnotherProcessHoldsUntilItEndsHoweverItEnds) {
  enum class End { exits, isKilled };
  for (const End end : {End::exits, End::isKilled}) {
    const fs::path folder = sandbox / (end == End::exits ? "exits" : "killed");
    int ready[2];
    int go[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(ready[0]);
      ::close(go[1]);
      SystemFileLocks childLocks;
      RecordingLog childLog;
      const char answer =
          InstanceLock::anotherCopyIsRunning(folder, childLocks, childLog) ? 't' : 'f';
      if (::write(ready[1], &answer, 1) != 1) ::_exit(2);
      char ignored = 0;
      while (::read(go[0], &ignored, 1) < 0 && errno == EINTR) {
      }
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(go[0]);
    char answer = 0;
    ASSERT_EQ(::read(ready[0], &answer, 1), 1);
    EXPECT_EQ(answer, 'f') << "the first copy takes the lock";

    EXPECT_TRUE(anotherCopyIsRunning(folder));
    EXPECT_TRUE(anotherCopyIsRunning(folder)) << "a refused check keeps nothing held";

    if (end == End::isKilled) ::kill(child, SIGKILL);
    ::close(go[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (end == End::isKilled) {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    } else {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    ::close(ready[0]);

    EXPECT_TRUE(fs::exists(folder / ".palewick.lock"));
    EXPECT_FALSE(anotherCopyIsRunning(folder)) << "the lock ended with its process";
  }
  EXPECT_TRUE(log.lines().empty());
}

// Two copies over one simulated world.
class SimInstanceLockTest : public ::testing::Test {
 protected:
  void SetUp() override { files.createFolder("/Users/ann"); }

  MemoryFileSystem files;
  SimFileLockTable table{files};
  SimFileLocks firstCopy{table, 501};
  SimFileLocks secondCopy{table, 502};
  RecordingLog log;
  fs::path folder = "/Users/ann/Library/Application Support/Palewick";
  fs::path lockFile = folder / ".palewick.lock";
};

TEST_F(SimInstanceLockTest, ASecondCopyIsRefusedUntilTheFirstEnds) {
  EXPECT_FALSE(InstanceLock::anotherCopyIsRunning(folder, firstCopy, log));
  EXPECT_TRUE(files.isFolder(folder));
  EXPECT_EQ(files.readFile(lockFile), "");

  EXPECT_TRUE(InstanceLock::anotherCopyIsRunning(folder, secondCopy, log));
  EXPECT_EQ(table.openDescriptors(502), 0U) << "the refused copy closed its descriptor";
  EXPECT_EQ(table.holder(lockFile), 501) << "the first copy is not disturbed";

  table.releaseAll(501);
  EXPECT_FALSE(InstanceLock::anotherCopyIsRunning(folder, secondCopy, log));
  EXPECT_EQ(table.holder(lockFile), 502);
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(SimInstanceLockTest, FailuresOtherThanAHeldLockLetTheCopyRun) {
  struct Case {
    const char* what;
    int openError;
    int lockError;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"no permission", EACCES, 0, {cannotOpen}},
      {"a folder in its place", EISDIR, 0, {cannotOpen}},
      {"no locks available", 0, ENOLCK, {}},
  };
  for (const Case& c : cases) {
    table.clearFailures();
    if (c.openError != 0) table.failOpen(lockFile, c.openError);
    if (c.lockError != 0) table.failLock(lockFile, c.lockError);
    log.clear();
    EXPECT_FALSE(InstanceLock::anotherCopyIsRunning(folder, firstCopy, log)) << c.what;
    EXPECT_EQ(log.lines(), c.lines) << c.what;
    EXPECT_EQ(table.openDescriptors(501), 0U) << c.what;
    EXPECT_EQ(table.holder(lockFile), std::nullopt) << c.what;
  }
}

}  // namespace
}  // namespace palewick
