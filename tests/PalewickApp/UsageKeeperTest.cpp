#include "PalewickApp/UsageKeeper.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PalewickCore/UsageStore.h"
#include "Platform/Sim/SimDesktop.h"
#include "Support/UsageHistoryPrinting.h"

namespace palewick {
namespace {

namespace fs = std::filesystem;
using StopReason = UsageHistory::StopReason;
using Problem = UsageKeeper::Problem;

const std::string setAside =
    "the usage history file could not be read, so it was set aside and a new history started";
const std::string newerVersion =
    "the usage history file is from a newer version, so it is left as it is and not saved";
const std::string cannotRead =
    "could not read the usage history file, so it is left as it is and not saved";
const std::string poweringOff = "logging out, restarting, or shutting down";

const std::vector<SiteSighting> newsInView{{.host = "news.example", .visible = true}};

// Copies of the application over one simulated desktop in Berlin, each with its keeper over the
// same data folder. A copy quits as the application does (stop, then it ends), is killed (it
// ends without stop) or is stopped by a power-off through its termination handler.
class UsageKeeperTest : public ::testing::Test {
 protected:
  struct Copy {
    SimClient* client = nullptr;
    ClientId id = 0;
    std::unique_ptr<UsageKeeper> keeper;
  };

  UsageKeeperTest() { reset(); }
  ~UsageKeeperTest() override { copies.clear(); }

  // A new world at 09:00 on 2025-03-10, booted two hours earlier, with no files.
  void reset() {
    copies.clear();
    desktop = std::make_unique<SimDesktop>();
    desktop->start(at(9, 0), 7200, "Europe/Berlin");
  }

  Date at(int hour, int minute, double second = 0, long day = 10) const {
    const Calendar calendar = Calendar::make("Europe/Berlin", "en_US_POSIX");
    return *calendar.date(hour, minute, *calendar.date(2025, 3, day)) + second;
  }
  void advanceTo(Date time) { desktop->advance(time - desktop->clocks().now()); }

  // A new copy whose keeper has loaded the folder; started unless told otherwise.
  Copy& launch(bool started = true) {
    auto copy = std::make_unique<Copy>();
    copy->client = &desktop->addClient();
    copy->id = copy->client->id();
    copy->keeper = std::make_unique<UsageKeeper>(folder, copy->client->services());
    UsageKeeper* keeper = copy->keeper.get();
    copy->client->setTerminationHandler([keeper] { keeper->stop(); });
    if (started) copy->keeper->start();
    copies.push_back(std::move(copy));
    return *copies.back();
  }
  void quit(Copy& copy) {
    copy.keeper->stop();
    end(copy);
  }
  void end(Copy& copy) {
    desktop->endClient(copy.id);
    copy.keeper.reset();
  }
  void record(Copy& copy, Date time, const std::vector<SiteSighting>& sightings = newsInView) {
    advanceTo(time);
    copy.keeper->record(sightings, time, true, desktop->clocks().current());
  }

  std::vector<std::string> lines(const Copy& copy) const {
    std::vector<std::string> texts;
    for (const auto line : desktop->transcript().diagnostics(copy.id)) {
      texts.emplace_back(line.substr(9));  // after "HH:mm:ss "
    }
    return texts;
  }
  void put(const fs::path& path, const std::string& bytes) {
    desktop->files().createFolder(path.parent_path());
    desktop->files().writeFileAtomically(path, bytes);
  }
  std::string bytes(const fs::path& path) const { return desktop->files().readFile(path); }
  UsageHistory saved() const { return UsageStore(folder, desktop->files()).load().history; }
  static double unobserved(const UsageHistory& history) {
    double seconds = 0;
    for (const auto& [key, day] : history.days) seconds += day.unobservedSeconds;
    return seconds;
  }

  std::unique_ptr<SimDesktop> desktop;
  fs::path folder = "/Users/user/Library/Application Support/Palewick";
  fs::path file = folder / "history.json";
  fs::path broken = folder / "history.json.broken";
  std::vector<std::unique_ptr<Copy>> copies;
};

TEST_F(UsageKeeperTest, AFileItCannotUseStaysAsItIsWhileTheRunCountsInMemory) {
  struct Case {
    const char* what;
    std::function<void()> prepare;
    Problem problem;
    std::string line;
  };
  const Case cases[] = {
      {"a newer version", [this] { put(file, R"({"schemaVersion": 2, "days": {}})"); },
       Problem::needsNewerApp, newerVersion},
      {"a folder in the file's place",
       [this] {
         put(file / "inside", "x");
         put(broken, "an older broken file");
       },
       Problem::unreadable, cannotRead},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    c.prepare();
    const auto before = desktop->files().files();

    Copy& copy = launch();
    EXPECT_EQ(copy.keeper->problem(), c.problem);
    record(copy, at(10, 0));
    record(copy, at(10, 0, 10));
    EXPECT_EQ(copy.keeper->history().days.at("2025-03-10").sites.at("news.example").seconds, 10);
    copy.keeper->save();
    copy.keeper->clearHistory();
    EXPECT_EQ(copy.keeper->history().days.at("2025-03-10").sites.at("news.example").visits, 1)
        << "clearing changes nothing";
    quit(copy);

    EXPECT_EQ(lines(copy), std::vector<std::string>{c.line});
    EXPECT_EQ(desktop->files().files(), before) << "every file byte for byte as it was";
  }
}

TEST_F(UsageKeeperTest, AnUnusableFileIsSetAsideAndTheNextSaveWritesANewHistory) {
  put(file, R"({"schemaVersion": 1, "days": {"2025-03-09": )");
  put(broken, "an older broken file");
  Copy& copy = launch();
  EXPECT_EQ(copy.keeper->problem(), std::nullopt);
  EXPECT_EQ(lines(copy), std::vector<std::string>{setAside});
  EXPECT_EQ(bytes(broken), R"({"schemaVersion": 1, "days": {"2025-03-09": )");
  EXPECT_FALSE(desktop->files().exists(file));

  copy.keeper->save();
  EXPECT_EQ(saved().began, at(9, 0));
  EXPECT_TRUE(saved().days.empty());
}

TEST_F(UsageKeeperTest,
       WithoutAFileTheFirstSaveAfterTheStartWritesItAndASaveWithoutChangesNothing) {
  Copy& copy = launch(false);
  EXPECT_EQ(copy.keeper->problem(), std::nullopt);
  EXPECT_FALSE(copy.keeper->hasUnsavedChanges());
  copy.keeper->save();
  EXPECT_FALSE(desktop->files().exists(folder)) << "nothing to save before the start";

  copy.keeper->start();
  EXPECT_FALSE(desktop->files().exists(file)) << "the start is saved by the next save";
  copy.keeper->save();
  EXPECT_FALSE(copy.keeper->hasUnsavedChanges());
  const UsageHistory history = saved();
  EXPECT_EQ(history.began, at(9, 0));
  ASSERT_TRUE(history.lastRun);
  EXPECT_EQ(history.lastRun->stop, std::nullopt);

  put(file, "written by someone else");
  copy.keeper->save();
  EXPECT_EQ(bytes(file), "written by someone else") << "no unsaved changes, no write";
  EXPECT_TRUE(lines(copy).empty());
}

TEST_F(UsageKeeperTest, TheStopCarriesThePowerOffSoTheNextRunAddsNoUnobservedTime) {
  struct Case {
    const char* what;
    bool powerOff;
    StopReason reason;
    double unobservedNextMorning;
  };
  const Case cases[] = {
      // Stopped at 18:00, started again at 09:00 the next day.
      {"a plain quit", false, StopReason::userQuit, 15 * 3600},
      {"a quit after the system announced a power-off", true, StopReason::shutdown, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    Copy& copy = launch();
    record(copy, at(17, 59, 59.5));
    if (c.powerOff) {
      desktop->powerOff();
      desktop->advance(SimDesktop::powerOffDelay);  // the copy is told to terminate, then ends
      EXPECT_EQ(desktop->client(copy.id), nullptr);
      copy.keeper.reset();
      EXPECT_EQ(lines(copy), std::vector<std::string>{poweringOff});
    } else {
      advanceTo(at(18, 0));
      quit(copy);
      EXPECT_TRUE(lines(copy).empty());
    }
    const UsageHistory stopped = saved();
    ASSERT_TRUE(stopped.lastRun && stopped.lastRun->stop);
    EXPECT_EQ(stopped.lastRun->stop->reason, c.reason);
    EXPECT_EQ(stopped.lastRun->stop->time, at(18, 0));

    desktop->reboot();
    advanceTo(at(9, 0, 0, 11));
    Copy& next = launch();
    EXPECT_EQ(unobserved(next.keeper->history()), c.unobservedNextMorning);
    quit(next);
  }
}

TEST_F(UsageKeeperTest, ARunThatEndedWithoutAStopIsUnobservedUntilTheSystemBootedAfterIt) {
  struct Case {
    const char* what;
    bool reboot;
    bool bootTimeKnown;
    double unobserved;
  };
  // The killed copy was last seen at 18:00; the next starts at 20:02.
  const Case cases[] = {
      {"rebooted at 20:00", true, true, 2 * 3600},
      {"rebooted, the boot time unknown", true, false, 2 * 3600 + 120},
      {"no reboot since the copy ended", false, true, 2 * 3600 + 120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    desktop->clocks().setBootTimeAvailable(c.bootTimeKnown);
    Copy& copy = launch();
    record(copy, at(18, 0));
    copy.keeper->save();
    end(copy);  // killed: no stop

    advanceTo(at(20, 0));
    if (c.reboot) desktop->reboot();
    advanceTo(at(20, 2));
    Copy& next = launch();
    EXPECT_EQ(unobserved(next.keeper->history()), c.unobserved);
    EXPECT_EQ(next.keeper->history().days.at("2025-03-10").unobservedSeconds, c.unobserved);
    quit(next);
  }
}

TEST_F(UsageKeeperTest, AFailedSaveIsLoggedAndTriedAgainAtTheNextSave) {
  put(folder, "a file where the data folder should be");
  Copy& copy = launch();
  copy.keeper->save();
  EXPECT_TRUE(copy.keeper->hasUnsavedChanges());
  EXPECT_EQ(lines(copy), std::vector<std::string>{"could not save the usage history"});

  desktop->files().removeFile(folder);
  copy.keeper->save();
  EXPECT_FALSE(copy.keeper->hasUnsavedChanges());
  EXPECT_EQ(saved().began, at(9, 0));
  EXPECT_EQ(lines(copy).size(), 1U);
}

TEST_F(UsageKeeperTest, ClearingRemovesTheFilesSavesTheEmptyHistoryAndSaysSoWithTheTime) {
  struct Case {
    const char* what;
    bool brokenFileStays;  // a folder in its place cannot be removed
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"both files removed", false, {"09:05:03 usage history cleared"}},
      {"the broken file cannot be removed",
       true,
       {"09:05:03 could not remove the usage history files", "09:05:03 usage history cleared"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    {
      Copy& earlier = launch();
      record(earlier, at(9, 1));
      quit(earlier);
    }
    if (c.brokenFileStays) {
      put(broken / "inside", "x");
    } else {
      put(broken, "an older broken file");
    }
    Copy& copy = launch();
    advanceTo(at(9, 5, 3));
    copy.keeper->clearHistory();

    const auto written = desktop->transcript().diagnostics(copy.id);
    EXPECT_EQ(std::vector<std::string>(written.begin(), written.end()), c.lines);
    EXPECT_FALSE(copy.keeper->hasUnsavedChanges());
    const UsageHistory history = saved();
    EXPECT_TRUE(history.days.empty());
    EXPECT_EQ(history.began, at(9, 5, 3));
    ASSERT_TRUE(history.lastRun);
    EXPECT_EQ(history.lastRun->lastAlive, at(9, 1)) << "the run goes on";
    EXPECT_EQ(history.lastRun->stop, std::nullopt);
    EXPECT_EQ(desktop->files().isFolder(broken), c.brokenFileStays);
    EXPECT_EQ(desktop->files().exists(broken), c.brokenFileStays);
    quit(copy);
  }
}

TEST_F(UsageKeeperTest, APowerOffAnnouncedAfterTheKeeperIsGoneFindsNobody) {
  Copy& copy = launch();
  desktop->powerOff();
  copy.client->setTerminationHandler(nullptr);
  copy.keeper.reset();  // the announcement is queued, not yet delivered
  desktop->settle();
  EXPECT_TRUE(lines(copy).empty());
}

}  // namespace
}  // namespace palewick
