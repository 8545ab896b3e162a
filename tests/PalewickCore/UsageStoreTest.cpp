#include "PalewickCore/UsageStore.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/Json.h"
#include "Support/FailingFileSystem.h"
#include "Support/Sandbox.h"
#include "Support/UsageHistoryPrinting.h"

namespace palewick {

namespace {

namespace fs = std::filesystem;
using Totals = UsageHistory::Totals;

class UsageStoreTest : public testing::SandboxTest {
 protected:
  LocalFileSystem files;
  UsageStore store{sandbox.path(), files};

  void place(std::string_view fixture) const {
    sandbox.write("history.json", testing::readFixture("History/" + std::string(fixture)));
  }
  bool has(std::string_view name) const { return fs::exists(sandbox / name); }
};

UsageHistory sampleHistory() {
  UsageHistory history;
  history.began = Date(754041600.25);
  history.lastRun = UsageHistory::Run{Date(754300123.4567891), std::nullopt};
  history.days["2024-11-24"].sites["news.example.com"] = Totals{3600.5, 120.125, 7, 1, 2};
  history.days["2024-11-24"].sites["app:com.example.Mail"].visits = 1;
  history.days["2024-11-24"].unobservedSeconds = 1800.5;
  history.days["2024-11-25"];
  return history;
}

TEST_F(UsageStoreTest, WritesSortedKeysAndLeavesOutWhatIsZeroOrAbsent) {
  struct Case {
    const char* what;
    UsageHistory history;
    const char* text;
  };
  UsageHistory visitsOnly;
  visitsOnly.days["2025-03-09"].sites["example.com"].visits = 1;
  UsageHistory zeroEntry;
  zeroEntry.days["2025-03-09"].sites["example.com"] = Totals{};
  UsageHistory running;
  running.lastRun = UsageHistory::Run{Date(10.5), std::nullopt};
  UsageHistory stopped;
  stopped.began = Date(-3);
  stopped.lastRun =
      UsageHistory::Run{Date(20), UsageHistory::Stop{Date(20), UsageHistory::StopReason::userQuit}};
  const Case cases[] = {
      {"fresh", UsageHistory(), "{\n  \"days\": {},\n  \"schemaVersion\": 1\n}"},
      {"visits only", visitsOnly,
       "{\n  \"days\": {\n    \"2025-03-09\": {\n      \"sites\": {\n        \"example.com\": {\n"
       "          \"visits\": 1\n        }\n      }\n    }\n  },\n  \"schemaVersion\": 1\n}"},
      {"an all-zero entry", zeroEntry,
       "{\n  \"days\": {\n    \"2025-03-09\": {}\n  },\n  \"schemaVersion\": 1\n}"},
      {"a run going on", running,
       "{\n  \"days\": {},\n  \"lastRun\": {\n    \"lastAlive\": 10.5\n  },\n"
       "  \"schemaVersion\": 1\n}"},
      {"a stopped run", stopped,
       "{\n  \"began\": -3.0,\n  \"days\": {},\n  \"lastRun\": {\n    \"lastAlive\": 20.0,\n"
       "    \"stop\": {\n      \"reason\": \"userQuit\",\n      \"time\": 20.0\n    }\n  },\n"
       "  \"schemaVersion\": 1\n}"},
  };
  for (const auto& c : cases) {
    store.save(c.history);
    EXPECT_EQ(sandbox.read("history.json"), c.text) << c.what;
  }
}

TEST_F(UsageStoreTest, DaysAndRuleKeysAreWrittenInAscendingOrder) {
  UsageHistory history;
  for (const char* day : {"2025-01-10", "0987-06-05", "2024-12-31", "2025-01-02"}) {
    for (const char* key : {"b.example", "app:com.a", "a.example", "\xc3\xa9.example"}) {
      history.days[day].sites[key].visits = 1;
    }
  }
  store.save(history);
  // The names of the objects, line by line, in the order the file holds them.
  std::vector<std::string> opened;
  std::istringstream lines(sandbox.read("history.json"));
  for (std::string line; std::getline(lines, line);) {
    const auto quote = line.find('"');
    const auto end = line.find("\": {");
    if (quote != std::string::npos && end != std::string::npos) {
      opened.push_back(line.substr(quote + 1, end - quote - 1));
    }
  }
  std::vector<std::string> expected{"days"};
  for (const char* day : {"0987-06-05", "2024-12-31", "2025-01-02", "2025-01-10"}) {
    expected.insert(expected.end(),
                    {day, "sites", "a.example", "app:com.a", "b.example", "\xc3\xa9.example"});
  }
  EXPECT_EQ(opened, expected);
}

TEST_F(UsageStoreTest, ReadsEveryMemberOfAGoodFileAndIgnoresUnknownOnes) {
  place("full.json");
  const auto loaded = store.load();
  EXPECT_FALSE(loaded.setBrokenFileAside);
  const UsageHistory& history = loaded.history;
  EXPECT_EQ(history.schemaVersion, 1);
  EXPECT_EQ(history.began, Date(754041600.25));
  ASSERT_TRUE(history.lastRun);
  EXPECT_EQ(history.lastRun->lastAlive, Date(754300123.4567891));
  EXPECT_EQ(history.lastRun->stop,
            (UsageHistory::Stop{Date(754300123.4567891), UsageHistory::StopReason::shutdown}));
  ASSERT_EQ(history.days.size(), 3u);
  const auto& first = history.days.at("2024-11-24");
  EXPECT_EQ(first.unobservedSeconds, 1800.5);
  EXPECT_EQ(first.sites.at("news.example.com"), (Totals{3600.0000000001, 120.125, 7, 1, 2}));
  EXPECT_EQ(first.sites.at("app:com.example.Mail"), (Totals{42.5, 0, 0, 0, 0}));
  EXPECT_EQ(history.days.at("2024-11-25"), UsageHistory::Day{});
  EXPECT_TRUE(history.days.at("2024-11-26").sites.at("news.example.com").isZero());
  EXPECT_TRUE(has("history.json"));
  EXPECT_FALSE(has("history.json.broken"));
}

TEST_F(UsageStoreTest, UnknownMembersAndAllZeroEntriesAreGoneAfterTheNextSave) {
  place("full.json");
  UsageHistory history = store.load().history;
  store.save(history);
  const std::string text = sandbox.read("history.json");
  EXPECT_EQ(text.find("unknown"), std::string::npos);
  history.days.at("2024-11-26").sites.clear();
  EXPECT_EQ(store.load().history, history);
}

TEST_F(UsageStoreTest, NullOptionalMembersReadAsAbsent) {
  place("null-optionals.json");
  const auto loaded = store.load();
  EXPECT_FALSE(loaded.setBrokenFileAside);
  EXPECT_FALSE(loaded.history.began);
  EXPECT_EQ(loaded.history.lastRun, (UsageHistory::Run{Date(754300000), std::nullopt}));
  EXPECT_EQ(loaded.history.days.at("2024-11-26"), UsageHistory::Day{});
}

TEST_F(UsageStoreTest, TimePointsAndSecondsReadBackAsTheSameDoubles) {
  const double values[] = {0.1,
                           1.0 / 3.0,
                           754300123.4567891,
                           std::nextafter(754300123.0, 1e10),
                           -63114076800.0,
                           5e-324,
                           1.7976931348623157e308,
                           -0.0078125,
                           86400 * 400 + 1e-9};
  UsageHistory history = sampleHistory();
  int n = 0;
  for (const double value : values) {
    history.days["2024-11-2" + std::to_string(n)].sites["a.example"] =
        Totals{value, value, 1, 0, 0};
    history.days["2024-11-2" + std::to_string(n)].unobservedSeconds = value;
    ++n;
  }
  for (const double value : values) {
    history.began = Date(value);
    history.lastRun = UsageHistory::Run{Date(value), UsageHistory::Stop{Date(value), {}}};
    store.save(history);
    const UsageHistory back = store.load().history;
    EXPECT_EQ(back.began->secondsSinceReferenceDate(), value);
    EXPECT_EQ(back, history) << value;
  }
}

TEST_F(UsageStoreTest, NoFileGivesAFreshHistoryAndCreatesNothing) {
  const UsageStore elsewhere(sandbox / "not" / "there", files);
  const auto loaded = elsewhere.load();
  EXPECT_EQ(loaded.history, UsageHistory());
  EXPECT_FALSE(loaded.setBrokenFileAside);
  EXPECT_FALSE(has("not"));
  EXPECT_EQ(store.load().history, UsageHistory());
  EXPECT_TRUE(fs::is_empty(sandbox.path()));
}

class UnusableHistoryFileTest : public UsageStoreTest,
                                public ::testing::WithParamInterface<const char*> {};

TEST_P(UnusableHistoryFileTest, IsSetAsideReplacingAnOlderBrokenFile) {
  place(GetParam());
  sandbox.write("history.json.broken", "older broken file");
  const auto loaded = store.load();
  EXPECT_TRUE(loaded.setBrokenFileAside);
  EXPECT_EQ(loaded.history, UsageHistory());
  EXPECT_FALSE(has("history.json"));
  EXPECT_EQ(sandbox.read("history.json.broken"),
            testing::readFixture("History/" + std::string(GetParam())));
}

INSTANTIATE_TEST_SUITE_P(EveryWayAFileCanBeUnusable, UnusableHistoryFileTest,
                         ::testing::Values("empty.json", "truncated.json", "not-utf8.json",
                                           "not-an-object.json", "missing-days.json",
                                           "missing-schema-version.json",
                                           "schema-version-zero.json", "schema-version-text.json",
                                           "unknown-stop-reason.json", "fractional-visits.json",
                                           "day-not-an-object.json",
                                           "run-without-last-alive.json"));

TEST_F(UsageStoreTest, AFileFromANewerVersionIsRefusedAndLeftAsItLies) {
  place("newer-schema.json");
  sandbox.write("history.json.broken", "older broken file");
  try {
    store.load();
    FAIL() << "a newer file was accepted";
  } catch (const UsageStoreError& error) {
    EXPECT_EQ(error, UsageStoreError::newerSchema(2));
    EXPECT_EQ(error.found(), 2);
  }
  EXPECT_EQ(sandbox.read("history.json"), testing::readFixture("History/newer-schema.json"));
  EXPECT_EQ(sandbox.read("history.json.broken"), "older broken file");
}

TEST_F(UsageStoreTest, AFileThatCannotBeReadIsPassedOnAsTheFileSystemsError) {
  fs::create_directory(sandbox / "history.json");
  EXPECT_THROW(store.load(), FileError);
  EXPECT_TRUE(fs::is_directory(sandbox / "history.json"));
  EXPECT_FALSE(has("history.json.broken"));
}

TEST_F(UsageStoreTest, TheHistoryAndTheFileSetAsideAreTheOwnersOnly) {
  store.save(sampleHistory());
  EXPECT_EQ(sandbox.mode("history.json"), 0600u);
  place("truncated.json");
  fs::permissions(sandbox / "history.json", fs::perms(0644));
  EXPECT_TRUE(store.load().setBrokenFileAside);
  EXPECT_EQ(sandbox.mode("history.json.broken"), 0600u);
}

// Failures of the file system itself, with the files in memory.
class FailingUsageStoreTest : public ::testing::Test {
 protected:
  using Operation = FailingFileSystem::Operation;

  FailingUsageStoreTest() { memory.createFolder(folder); }
  void put(std::string_view name, std::string_view bytes) {
    memory.writeFileAtomically(folder / name, bytes);
  }
  bool has(std::string_view name) const { return memory.exists(folder / name); }
  std::string read(std::string_view name) const { return memory.readFile(folder / name); }

  const fs::path folder = "/home/user/.local/share/Palewick";
  FailingFileSystem memory;
  UsageStore store{folder, memory};
};

TEST_F(FailingUsageStoreTest, AFailureToReadOrSetAsideIsThrownAndLeavesTheFileInPlace) {
  for (const Operation operation : {Operation::read, Operation::remove, Operation::move}) {
    memory.heal();
    put("history.json", "");
    put("history.json.broken", "older broken file");
    memory.fail(operation);
    EXPECT_THROW(store.load(), FileError) << static_cast<int>(operation);
    EXPECT_TRUE(has("history.json")) << static_cast<int>(operation);
  }
}

TEST_F(UsageStoreTest, SaveCreatesTheMissingDataFolderAndItsParents) {
  const UsageStore nested(sandbox / "a" / "b" / "Palewick", files);
  nested.save(sampleHistory());
  EXPECT_EQ(nested.load().history, sampleHistory());
}

TEST_F(UsageStoreTest, ANumberThatIsNotFiniteIsTheEncodersErrorAndLeavesTheOldFileWhole) {
  store.save(sampleHistory());
  const std::string before = sandbox.read("history.json");

  UsageHistory notFinite = sampleHistory();
  notFinite.days["2024-11-24"].unobservedSeconds = std::numeric_limits<double>::infinity();
  EXPECT_THROW(store.save(notFinite), json::JsonError);
  EXPECT_EQ(sandbox.read("history.json"), before);
}

TEST_F(FailingUsageStoreTest, AFailedSaveIsTheFileSystemsErrorAndLeavesTheOldFileWhole) {
  put("history.json", "old");
  for (const Operation operation : {Operation::createFolder, Operation::write}) {
    memory.heal();
    memory.fail(operation, std::errc::no_space_on_device);
    try {
      store.save(UsageHistory());
      ADD_FAILURE() << "saved";
    } catch (const FileError& error) {
      EXPECT_EQ(error.code(), std::make_error_code(std::errc::no_space_on_device));
    }
    EXPECT_EQ(read("history.json"), "old");
  }
}

TEST_F(UsageStoreTest, ClearRemovesBothFiles) {
  store.clear();  // neither file present
  store.save(sampleHistory());
  sandbox.write("history.json.broken", "broken");
  store.clear();
  EXPECT_FALSE(has("history.json"));
  EXPECT_FALSE(has("history.json.broken"));
}

TEST_F(FailingUsageStoreTest, ClearStopsAtTheFirstFailure) {
  put("history.json", "{}");
  put("history.json.broken", "broken");
  memory.fail(Operation::remove, std::errc::io_error, folder / "history.json");
  EXPECT_THROW(store.clear(), FileError);
  EXPECT_TRUE(has("history.json"));
  EXPECT_TRUE(has("history.json.broken"));

  memory.heal();
  memory.fail(Operation::remove, std::errc::io_error, folder / "history.json.broken");
  EXPECT_THROW(store.clear(), FileError);
  EXPECT_FALSE(has("history.json"));
  EXPECT_TRUE(has("history.json.broken"));
}

}  // namespace
}  // namespace palewick
