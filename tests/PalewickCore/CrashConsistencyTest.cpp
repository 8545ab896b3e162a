// A process killed at any moment while it rewrites the data files leaves every file whole: each
// reads as its old or its new content, never a mix, and whatever temporary file the kill left
// behind is one no reader opens and the next write removes.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <thread>

#include "PalewickCore/RuleStore.h"
#include "PalewickCore/TrackerSnapshotStore.h"
#include "PalewickCore/UsageStore.h"
#include "Support/RecordingLog.h"
#include "Support/Sandbox.h"

namespace palewick {
namespace {

namespace fs = std::filesystem;

// Two versions of each data file, different in size so a torn write could not pass for either.
struct Versions {
  RuleSet rules[2];
  UsageHistory history[2];
  TrackerSnapshot snapshot[2];

  Versions() {
    rules[0] = RuleSet::fresh();
    rules[1] = RuleSet::fresh();
    for (int i = 0; i < 40; ++i) rules[1].addSite("site" + std::to_string(i) + ".example");
    history[1].began = Date(100);
    for (int day = 1; day <= 28; ++day) {
      const std::string key = "2025-02-" + std::string(day < 10 ? "0" : "") + std::to_string(day);
      history[1].totals("a.example", key).seconds = 60.0 * day;
    }
    snapshot[0].savedAt = Date(1);
    snapshot[1].savedAt = Date(2);
    snapshot[1].sites["a.example"].opens = {Date(1), Date(2), Date(3)};
  }
};

class Writer {
 public:
  explicit Writer(const fs::path& folder)
      : rules_(folder, files_, log_), history_(folder, files_), snapshot_(folder, files_) {}

  void write(const Versions& versions, int which) {
    rules_.save(versions.rules[which]);
    history_.save(versions.history[which]);
    snapshot_.save(versions.snapshot[which]);
  }

  RuleStore& rules() { return rules_; }
  UsageStore& history() { return history_; }
  TrackerSnapshotStore& snapshot() { return snapshot_; }

 private:
  LocalFileSystem files_;
  RecordingLog log_;
  RuleStore rules_;
  UsageStore history_;
  TrackerSnapshotStore snapshot_;
};

using CrashConsistencyTest = testing::SandboxTest;

TEST_F(CrashConsistencyTest, KilledWritersLeaveOldOrNewFilesAndNoTemporaryAReaderOpens) {
  const Versions versions;
  Writer writer(sandbox.path());
  writer.write(versions, 0);

  // Kills land anywhere in the first few rounds of writing, however fast this disk is.
  const auto started = std::chrono::steady_clock::now();
  writer.write(versions, 0);
  const auto round = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - started);
  std::mt19937 random(20261218);
  std::uniform_int_distribution<std::int64_t> delayMicroseconds(0, 3 * round.count() + 500);
  int killedMidWrite = 0;
  int newRulesSeen = 0;
  for (int kill = 0; kill < 200; ++kill) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      Writer childWriter(sandbox.path());
      for (int which = 1;; which = 1 - which) childWriter.write(versions, which);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));

    const RuleSet rules = writer.rules().load();
    newRulesSeen += rules == versions.rules[1].savingSnapshot() ? 1 : 0;
    EXPECT_TRUE(rules == versions.rules[0].savingSnapshot() ||
                rules == versions.rules[1].savingSnapshot())
        << "kill " << kill;
    const UsageStore::Loaded history = writer.history().load();
    EXPECT_FALSE(history.setBrokenFileAside) << "kill " << kill;
    EXPECT_TRUE(history.history == versions.history[0] || history.history == versions.history[1])
        << "kill " << kill;
    const auto snapshot = writer.snapshot().load();
    EXPECT_TRUE(snapshot == versions.snapshot[0] || snapshot == versions.snapshot[1])
        << "kill " << kill;

    for (const auto& entry : fs::directory_iterator(sandbox.path())) {
      const std::string name = entry.path().filename().string();
      if (name == "rules.json" || name == "history.json" || name == "running.json") continue;
      EXPECT_NE(name.find(LocalFileSystem::temporaryMarker), std::string::npos)
          << "unexpected file " << name;
      ++killedMidWrite;
    }
    if (HasFailure()) return;
  }

  // The next writes clear whatever the kills left behind.
  writer.write(versions, 0);
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(sandbox.path())) ++entries;
  EXPECT_EQ(entries, 3);
  // Both kinds of moment were met: kills after a finished write and kills in the middle of one.
  EXPECT_GT(newRulesSeen, 0);
  EXPECT_GT(killedMidWrite, 0);
}

}  // namespace
}  // namespace palewick
