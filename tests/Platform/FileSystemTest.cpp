#include "Platform/FileSystem.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "Platform/Sim/MemoryFileSystem.h"
#include "Support/FailingFileSystem.h"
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

TEST_P(FileSystemContractTest, ListsWhatAFolderHoldsDirectly) {
  files->createFolder(root / "Contents" / "Resources");
  files->writeFileAtomically(root / "Contents" / "Info.plist", "x");
  files->writeFileAtomically(root / "Contents" / "Resources" / "manifest.json", "{}");
  files->writeFileAtomically(root / "Contents" / "Resources" / "app.webmanifest", "{}");
  auto contents = files->contentsOfFolder(root / "Contents");
  std::sort(contents.begin(), contents.end());  // the local order is the system's
  EXPECT_EQ(contents, (std::vector<fs::path>{root / "Contents" / "Info.plist",
                                             root / "Contents" / "Resources"}));
  files->createFolder(root / "empty");
  EXPECT_TRUE(files->contentsOfFolder(root / "empty").empty());
}

TEST_P(FileSystemContractTest, ListingFailsOnAMissingFolderOrAFile) {
  const fs::path file = root / "plain";
  files->writeFileAtomically(file, "x");
  const std::pair<fs::path, std::errc> cases[] = {
      {root / "missing", std::errc::no_such_file_or_directory},
      {file, std::errc::not_a_directory},
  };
  for (const auto& [path, code] : cases) {
    try {
      files->contentsOfFolder(path);
      ADD_FAILURE() << path << ": no FileError";
    } catch (const FileError& error) {
      EXPECT_EQ(error.path(), path);
      EXPECT_EQ(error.operation(), "list");
      EXPECT_EQ(error.code(), std::make_error_code(code)) << path;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Implementations, FileSystemContractTest,
    ::testing::Values(
        Implementation{"Local", [] { return std::make_unique<LocalFileSystem>(); }, true},
        Implementation{"Memory", [] { return std::make_unique<MemoryFileSystem>(); }, false},
        // Until told to fail, it keeps the contract too.
        Implementation{"Failing", [] { return std::make_unique<FailingFileSystem>(); }, false}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(MemoryFileSystemTest, ListsInNameOrderAndCountsReadsAndListings) {
  MemoryFileSystem files;
  files.createFolder("/b/z");
  for (const char* name : {"/b/manifest.json", "/b/B", "/b/a.webmanifest"}) {
    files.writeFileAtomically(name, "{}");
  }
  EXPECT_EQ(files.contentsOfFolder("/b"),
            (std::vector<fs::path>{"/b/B", "/b/a.webmanifest", "/b/manifest.json", "/b/z"}));
  files.readFile("/b/B");
  EXPECT_THROW(files.readFile("/b/missing"), FileError);
  EXPECT_EQ(files.readCount("/b"), 1);
  EXPECT_EQ(files.readCount("/b/B"), 1);
  EXPECT_EQ(files.readCount("/b/missing"), 1);
  EXPECT_EQ(files.readCount("/b/z"), 0);
}

TEST(FailingFileSystemTest, ListingFailsWhenTold) {
  FailingFileSystem files;
  files.createFolder("/a/Resources");
  files.fail(FailingFileSystem::Operation::list, std::errc::permission_denied, "/a/Resources");
  EXPECT_TRUE(files.contentsOfFolder("/a").size() == 1);
  try {
    files.contentsOfFolder("/a/Resources");
    ADD_FAILURE() << "listed";
  } catch (const FileError& error) {
    EXPECT_EQ(error, FailingFileSystem::error(FailingFileSystem::Operation::list, "/a/Resources",
                                              std::errc::permission_denied));
  }
}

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

TEST_F(LocalFileSystemTest, ReadsOnlyRegularFilesUpToTheLimit) {
  LocalFileSystem files;
  struct Case {
    const char* name;
    std::function<void()> make;
    std::errc code;
  };
  const Case cases[] = {
      // A pipe nobody writes to would block a plain open or read for ever.
      {"pipe", [&] { sandbox.makePipe("pipe"); }, std::errc::invalid_argument},
      // A device that never ends would fill memory.
      {"zero", [&] { sandbox.makeLink("zero", "/dev/zero"); }, std::errc::invalid_argument},
      {"large", [&] { sandbox.makeSparse("large", FileSystem::maxFileSize + 1); },
       std::errc::file_too_large},
  };
  for (const Case& c : cases) {
    c.make();
    try {
      files.readFile(sandbox / c.name);
      ADD_FAILURE() << c.name << " was read";
    } catch (const FileError& error) {
      EXPECT_EQ(error.code(), std::make_error_code(c.code)) << c.name;
      EXPECT_EQ(error.path(), sandbox / c.name);
      EXPECT_EQ(std::string(error.what()).find("could not read \"" + (sandbox / c.name).string()),
                0u)
          << error.what();
    }
  }
  sandbox.makeSparse("at-limit", FileSystem::maxFileSize);
  EXPECT_EQ(files.readFile(sandbox / "at-limit").size(), FileSystem::maxFileSize);
  sandbox.makeLink("link", sandbox / "at-limit");  // a link to a regular file is fine
  EXPECT_EQ(files.readFile(sandbox / "link").size(), FileSystem::maxFileSize);
}

TEST_F(LocalFileSystemTest, RefusalsSaySoInASentence) {
  LocalFileSystem files;
  sandbox.makePipe("pipe");
  sandbox.makeSparse("large", FileSystem::maxFileSize + 1);
  const auto message = [&](const char* name) {
    try {
      files.readFile(sandbox / name);
    } catch (const FileError& error) {
      return std::string(error.what());
    }
    return std::string();
  };
  EXPECT_EQ(message("pipe"),
            "could not read \"" + (sandbox / "pipe").string() + "\": it is not a regular file");
  EXPECT_EQ(message("large"), "could not read \"" + (sandbox / "large").string() +
                                  "\": it is larger than the 32 MiB a data file may hold");
}

TEST_F(LocalFileSystemTest, NewFoldersAndFilesAreTheOwnersOnlyAndExistingFoldersKeepTheirMode) {
  LocalFileSystem files;
  fs::permissions(sandbox.path(), fs::perms(0755));
  files.createFolder(sandbox / "share" / "Palewick");
  EXPECT_EQ(sandbox.mode("."), 0755u);
  EXPECT_EQ(sandbox.mode("share"), 0700u);
  EXPECT_EQ(sandbox.mode("share/Palewick"), 0700u);

  fs::create_directory(sandbox / "open");
  fs::permissions(sandbox / "open", fs::perms(0755));
  files.createFolder(sandbox / "open");
  EXPECT_EQ(sandbox.mode("open"), 0755u);

  // A file an earlier version left readable by all is replaced by one of the owner's only.
  sandbox.write("rules.json", "old");
  fs::permissions(sandbox / "rules.json", fs::perms(0644));
  files.writeFileAtomically(sandbox / "rules.json", "new");
  EXPECT_EQ(sandbox.mode("rules.json"), 0600u);

  sandbox.write("history.json", "unusable");
  fs::permissions(sandbox / "history.json", fs::perms(0644));
  files.moveFile(sandbox / "history.json", sandbox / "history.json.broken");
  EXPECT_EQ(sandbox.mode("history.json.broken"), 0600u);
  // A folder moved keeps its mode.
  files.moveFile(sandbox / "open", sandbox / "moved");
  EXPECT_EQ(sandbox.mode("moved"), 0755u);
}

// Two processes saving the same file over and over: neither's write may fail because the other
// took its temporary file for one a crash left behind.
TEST_F(LocalFileSystemTest, WritersInTwoProcessesNeverRemoveEachOthersTemporaryFile) {
  const fs::path target = sandbox / "rules.json";
  const std::string contents[2] = {std::string(100, 'a'), std::string(5000, 'b')};
  pid_t children[2];
  for (int which = 0; which < 2; ++which) {
    children[which] = ::fork();
    ASSERT_GE(children[which], 0);
    if (children[which] == 0) {
      LocalFileSystem files;
      int failures = 0;
      for (int round = 0; round < 300; ++round) {
        try {
          files.writeFileAtomically(target, contents[which]);
        } catch (const FileError&) {
          ++failures;
        }
      }
      ::_exit(failures > 255 ? 255 : failures);
    }
  }
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "failed writes";
  }
  LocalFileSystem files;
  const std::string last = files.readFile(target);
  EXPECT_TRUE(last == contents[0] || last == contents[1]);
  // The last write cleared whatever the other left; nothing else remains.
  files.writeFileAtomically(target, contents[0]);
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(sandbox.path())) ++entries;
  EXPECT_EQ(entries, 1);
}

}  // namespace
}  // namespace palewick
