#include "PalewickCore/TrackerSnapshotStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <string>

#include "Platform/Json.h"
#include "Support/FailingFileSystem.h"
#include "Support/Sandbox.h"

namespace palewick {
namespace {

namespace fs = std::filesystem;
class TrackerSnapshotStoreTest : public testing::SandboxTest {
 protected:
  LocalFileSystem files;
};

// The content of tests/Fixtures/Snapshot/good.json.
TrackerSnapshot goodSnapshot() {
  TrackerSnapshot snapshot;
  snapshot.savedAt = Date(763300800.5);
  snapshot.sessionStart = Date(763297200);
  snapshot.sites["example.com"] = {
      {Date(763299000), Date(763300000.25)}, {{Date(763298000), Date(763298600.5)}}, 2, 600.5};
  snapshot.sites["app:com.example.Editor"] = {{}, {{Date(763300000), Date(763300800)}}, 0, 0};
  return snapshot;
}

TEST_F(TrackerSnapshotStoreTest, FileLivesInTheDataFolderAsRunningJson) {
  const TrackerSnapshotStore store(sandbox.path(), files);
  EXPECT_EQ(store.directory(), sandbox.path());
  EXPECT_EQ(store.fileURL(), sandbox / "running.json");
}

TEST_F(TrackerSnapshotStoreTest, SavedFileIsPrettyPrintedWithSortedKeys) {
  const TrackerSnapshotStore store(sandbox.path(), files);
  store.save(goodSnapshot());
  EXPECT_EQ(sandbox.read("running.json"), testing::readFixture("Snapshot/good.json"));
}

TEST_F(TrackerSnapshotStoreTest, GoodFileLoadsAsItsSnapshot) {
  sandbox.write("running.json", testing::readFixture("Snapshot/good.json"));
  EXPECT_EQ(TrackerSnapshotStore(sandbox.path(), files).load(), goodSnapshot());
}

TEST_F(TrackerSnapshotStoreTest, SnapshotWithoutSessionStartHasNoKeyAndLoadsWithoutIt) {
  TrackerSnapshot snapshot = goodSnapshot();
  snapshot.sessionStart.reset();
  const TrackerSnapshotStore store(sandbox.path(), files);
  store.save(snapshot);
  const auto document = json::parse(sandbox.read("running.json"));
  EXPECT_FALSE(document.contains("sessionStart"));
  const auto loaded = store.load();
  ASSERT_TRUE(loaded);
  EXPECT_FALSE(loaded->sessionStart);
  EXPECT_EQ(*loaded, snapshot);
}

TEST_F(TrackerSnapshotStoreTest, ReaderAcceptsAnyLayoutWholeNumbersNullSessionStartAndExtraKeys) {
  sandbox.write("running.json", R"({"sites": {"a.com": {"sessionSeconds": 5, "sessionOpens": 1.0,
      "opens": [10], "onScreen": [{"start": 1, "duration": 5, "note": "x"}], "more": [] }},
      "savedAt": 20, "schemaVersion": 1, "sessionStart": null, "writer": {"version": 9}})");
  const auto loaded = TrackerSnapshotStore(sandbox.path(), files).load();
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->savedAt, Date(20));
  EXPECT_FALSE(loaded->sessionStart);
  const TrackerSnapshot::SiteCounts expected{{Date(10)}, {{Date(1), Date(6)}}, 1, 5};
  EXPECT_EQ(loaded->sites.at("a.com"), expected);
}

TEST_F(TrackerSnapshotStoreTest, IntervalWithNegativeDurationLoadsAsItStands) {
  sandbox.write("running.json", R"({"schemaVersion": 1, "savedAt": 0, "sites": {"a.com":
      {"opens": [], "onScreen": [{"start": 100, "duration": -30}], "sessionOpens": 0,
       "sessionSeconds": 0}}})");
  const auto loaded = TrackerSnapshotStore(sandbox.path(), files).load();
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->sites.at("a.com").onScreen[0].duration(), -30);
}

// Saving what was loaded must never fail: an interval whose end is no finite number could
// not be written again.
TEST_F(TrackerSnapshotStoreTest, AnIntervalWithoutAFiniteEndIsPassedOverAndTheRestSavesAgain) {
  sandbox.write("running.json", testing::readFixture("Snapshot/interval-without-finite-end.json"));
  const TrackerSnapshotStore store(sandbox.path(), files);
  const auto loaded = store.load();
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->sites.at("example.com").onScreen,
            (std::vector<DateInterval>{{Date(763298000), Date(763298600.5)}}));
  store.save(*loaded);
  EXPECT_EQ(store.load(), loaded);
}

class UnusableSnapshotFileTest : public TrackerSnapshotStoreTest,
                                 public ::testing::WithParamInterface<const char*> {};

TEST_P(UnusableSnapshotFileTest, LoadsAsNothingAndStaysUntouched) {
  const std::string bytes = testing::readFixture(std::string("Snapshot/") + GetParam());
  sandbox.write("running.json", bytes);
  EXPECT_FALSE(TrackerSnapshotStore(sandbox.path(), files).load());
  EXPECT_EQ(sandbox.read("running.json"), bytes);
  EXPECT_FALSE(TrackerSnapshotStore::decode(bytes));
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, UnusableSnapshotFileTest,
    ::testing::Values("empty.json", "truncated.json", "array.json", "invalid-utf8.json",
                      "newer-schema.json", "missing-schema-version.json",
                      "fractional-schema-version.json", "missing-saved-at.json",
                      "saved-at-as-text.json", "session-start-as-bool.json", "missing-sites.json",
                      "sites-as-array.json", "site-as-number.json", "missing-opens.json",
                      "open-as-text.json", "missing-interval-duration.json",
                      "missing-session-seconds.json", "null-session-seconds.json",
                      "fractional-session-opens.json", "number-out-of-range.json"),
    [](const auto& param) {
      std::string name;
      for (const char c : std::string(param.param)) {
        if (c == '.') break;
        if (c != '-') name += c;
      }
      return name;
    });

TEST_F(TrackerSnapshotStoreTest, MissingFileOrAFolderInItsPlaceLoadsAsNothing) {
  EXPECT_FALSE(TrackerSnapshotStore(sandbox.path(), files).load());
  EXPECT_FALSE(TrackerSnapshotStore(sandbox / "missing", files).load());
  fs::create_directory(sandbox / "running.json");
  EXPECT_FALSE(TrackerSnapshotStore(sandbox.path(), files).load());
}

TEST_F(TrackerSnapshotStoreTest, SaveCreatesMissingFoldersAndReplacesTheFileWhole) {
  const TrackerSnapshotStore store(sandbox / "a" / "b", files);
  store.save(goodSnapshot());
  TrackerSnapshot later = goodSnapshot();
  later.sites.erase("example.com");
  later.savedAt = Date(763301000);
  store.save(later);
  EXPECT_EQ(store.load(), later);
  EXPECT_EQ(sandbox.mode("a"), 0700u);
  EXPECT_EQ(sandbox.mode("a/b/running.json"), 0600u);
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(sandbox / "a" / "b")) ++entries;
  EXPECT_EQ(entries, 1);
}

TEST_F(TrackerSnapshotStoreTest, SaveFailuresAreThrownAndKeepTheOldFile) {
  sandbox.write("blocker", "a file where the folder should be");
  EXPECT_THROW(TrackerSnapshotStore(sandbox / "blocker" / "data", files).save(goodSnapshot()),
               FileError);

  const TrackerSnapshotStore store(sandbox.path(), files);
  store.save(goodSnapshot());
  const std::string before = sandbox.read("running.json");
  TrackerSnapshot broken = goodSnapshot();
  broken.sites["example.com"].sessionSeconds = std::numeric_limits<double>::infinity();
  EXPECT_THROW(store.save(broken), json::JsonError);
  EXPECT_EQ(sandbox.read("running.json"), before);
}

TEST(TrackerSnapshotStoreFailureTest, AFailedWriteIsTheFileSystemsErrorAndKeepsTheOldFile) {
  const fs::path folder = "/home/user/.local/share/Palewick";
  FailingFileSystem memory;
  memory.createFolder(folder);
  memory.writeFileAtomically(folder / "running.json", "old");
  memory.fail(FailingFileSystem::Operation::write, std::errc::no_space_on_device);
  try {
    TrackerSnapshotStore(folder, memory).save(goodSnapshot());
    FAIL() << "expected a FileError";
  } catch (const FileError& error) {
    EXPECT_EQ(error,
              FailingFileSystem::error(FailingFileSystem::Operation::write, folder / "running.json",
                                       std::errc::no_space_on_device));
  }
  EXPECT_EQ(memory.readFile(folder / "running.json"), "old");
}

}  // namespace
}  // namespace palewick
