#include "PalewickCore/RuleStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "PalewickCore/RuleError.h"
#include "PalewickCore/RuleStoreError.h"
#include "PalewickCore/RulesJson.h"
#include "Platform/Json.h"
#include "Support/FailingFileSystem.h"
#include "Support/FakeEnvironment.h"
#include "Support/RecordingLog.h"
#include "Support/Sandbox.h"

namespace palewick {
namespace {

namespace fs = std::filesystem;

using Operation = FailingFileSystem::Operation;

// The store over files in memory, where writes can be made to fail as a full disk would.
class RuleStoreTest : public ::testing::Test {
 protected:
  static fs::path dataFolder() { return "/home/user/.local/share/Palewick"; }
  RuleStore store() { return RuleStore(dataFolder(), files, log); }

  // Puts a fixture in place as "rules.json" and returns its bytes.
  std::string install(std::string_view fixture) {
    const std::string bytes = testing::readFixture("Rules/" + std::string(fixture));
    put("rules.json", bytes);
    return bytes;
  }
  void put(std::string_view name, std::string_view bytes) {
    files.createFolder(dataFolder());
    files.writeFileAtomically(dataFolder() / name, bytes);
  }
  std::string rulesFile() const { return files.readFile(dataFolder() / "rules.json"); }
  bool hasBackup() const { return files.exists(dataFolder() / "rules.json.bak"); }
  std::string backup() const { return files.readFile(dataFolder() / "rules.json.bak"); }
  void failWritesOf(const fs::path& path) {
    files.heal();
    files.fail(Operation::write, std::errc::no_space_on_device, path);
  }
  static FileError fullDisk(const fs::path& path) {
    return FailingFileSystem::error(Operation::write, path, std::errc::no_space_on_device);
  }

  template <typename Error>
  std::optional<Error> errorOfLoad() {
    try {
      store().load();
    } catch (const Error& error) {
      return error;
    }
    return std::nullopt;
  }

  FailingFileSystem files;
  RecordingLog log;
};

Uuid id(std::string_view text) { return *Uuid::parse(text); }

TEST_F(RuleStoreTest, AFirstStartCreatesTheFolderAndWritesFreshRules) {
  const fs::path deep = "/home/user/a/b/Palewick";
  RuleStore first(deep, files, log);
  EXPECT_EQ(first.fileURL(), deep / "rules.json");
  EXPECT_EQ(first.backupURL(), deep / "rules.json.bak");

  const RuleSet created = first.loadOrCreate();
  EXPECT_EQ(created, RuleSet::fresh());
  const json::Value written = json::parse(files.readFile(deep / "rules.json"));
  EXPECT_EQ(written["schemaVersion"], 3);
  EXPECT_EQ(written["sites"], json::Value::array());
  EXPECT_EQ(written["daysOff"], json::Value::array());
  EXPECT_EQ(RulesJson::decodeSettings(written["newSiteDefaults"]), SiteSettings::forNewSites());
  EXPECT_EQ(RuleStore(deep, files, log).loadOrCreate(), created);
  EXPECT_FALSE(files.exists(deep / "rules.json.bak"));
}

TEST_F(RuleStoreTest, UnusableFilesAreRefusedAndLeftAsTheyAre) {
  struct Case {
    const char* fixture;
    RuleStoreError error;
  };
  const Case cases[] = {
      {"v4-newer.json", RuleStoreError::newerSchema(4)},
      {"empty.json", RuleStoreError::unreadable()},
      {"not-json.json", RuleStoreError::unreadable()},
      {"array.json", RuleStoreError::unreadable()},
      {"no-version.json", RuleStoreError::unreadable()},
      {"version-string.json", RuleStoreError::unreadable()},
      {"version-fraction.json", RuleStoreError::unreadable()},
      {"v3-upper-case-host.json", RuleStoreError::unreadable()},
      {"v3-duplicate-host.json", RuleStoreError::unreadable()},
      {"v3-app-without-name.json", RuleStoreError::unreadable()},
      {"v3-bad-day-off.json", RuleStoreError::unreadable()},
      {"v3-missing-pin.json", RuleStoreError::unreadable()},
      {"v3-missing-sites.json", RuleStoreError::unreadable()},
      {"v3-null-required.json", RuleStoreError::unreadable()},
      {"v3-wrong-type.json", RuleStoreError::unreadable()},
      {"v3-unknown-pin.json", RuleStoreError::unreadable()},
      {"v3-unknown-weekday.json", RuleStoreError::unreadable()},
      {"v3-fraction.json", RuleStoreError::unreadable()},
      {"v3-bad-uuid.json", RuleStoreError::unreadable()},
      {"v3-for-minutes-without-minutes.json", RuleStoreError::unreadable()},
      {"v3-after-limit-without-per.json", RuleStoreError::unreadable()},
      {"v2-fails-validation.json", RuleStoreError::unreadable()},
      {"v1-fails-validation.json", RuleStoreError::unreadable()},
      {"v1-unknown-kind.json", RuleStoreError::unreadable()},
      {"v1-missing-minutes.json", RuleStoreError::unreadable()},
  };
  for (const auto& c : cases) {
    const std::string bytes = install(c.fixture);
    EXPECT_EQ(errorOfLoad<RuleStoreError>(), c.error) << c.fixture;
    EXPECT_THROW(store().loadOrCreate(), RuleStoreError) << c.fixture;
    EXPECT_EQ(rulesFile(), bytes) << c.fixture;
    EXPECT_FALSE(hasBackup()) << c.fixture;
  }
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(RuleStoreTest, AFileThatCannotBeReadIsUnreadable) {
  files.createFolder(dataFolder() / "rules.json");  // a folder in its place
  EXPECT_EQ(errorOfLoad<RuleStoreError>(), RuleStoreError::unreadable());
  EXPECT_THROW(store().loadOrCreate(), RuleStoreError);
}

TEST_F(RuleStoreTest, VersionsZeroAndBelowAreBackedUpAndRefused) {
  struct Case {
    const char* fixture;
    std::int64_t version;
  };
  for (const Case& c : {Case{"v0-unsupported.json", 0}, Case{"v-1-unsupported.json", -1}}) {
    const std::string bytes = install(c.fixture);
    put("rules.json.bak", "an earlier backup");
    EXPECT_EQ(errorOfLoad<RuleStoreError>(), RuleStoreError::unsupportedSchema(c.version));
    EXPECT_EQ(backup(), bytes);
    EXPECT_EQ(rulesFile(), bytes);
  }
}

TEST_F(RuleStoreTest, AFailingBackupOfAnUnsupportedFileIsReportedAsTheFileError) {
  const std::string bytes = install("v0-unsupported.json");
  failWritesOf(store().backupURL());
  EXPECT_EQ(errorOfLoad<FileError>(), fullDisk(store().backupURL()));
  EXPECT_EQ(rulesFile(), bytes);
}

TEST_F(RuleStoreTest, AVersion3FileReadsEveryMemberAndIsNotRewritten) {
  const std::string bytes = install("v3-valid.json");
  const RuleSet rules = store().load();

  RuleSet expected;
  expected.daysOff = {DayOff(id("A1B2C3D4-0000-4000-8000-000000000001"), "Leap day", 2, 29),
                      DayOff(id("A1B2C3D4-0000-4000-8000-000000000002"), "Eve", 12, 24, 2026)};
  expected.newSiteDefaults = SiteSettings(
      {Weekday::monday, Weekday::sunday},
      GrayTrigger::afterLimit(std::nullopt, 3, CountPeriod::hour), StayGray::untilLeave());
  expected.sites = {
      SiteRule(id("A1B2C3D4-0000-4000-8000-0000000000A1"), "news.example.com", true,
               SiteSettings({}, GrayTrigger::rightAway(), StayGray::untilLeave()),
               SitePin::followSettings),
      SiteRule(id("A1B2C3D4-0000-4000-8000-0000000000A2"), "example.org", false,
               SiteSettings(ActiveHours{{22, 30}, {6, 0}}, {Weekday::tuesday, Weekday::friday},
                            GrayTrigger::afterLimit(20, 5, CountPeriod::session),
                            StayGray::forMinutes(15)),
               SitePin::grayThisSite),
      SiteRule(
          id("A1B2C3D4-0000-4000-8000-0000000000A3"), "app:com.example.Game", "Game", false,
          SiteSettings({Weekday::saturday}, GrayTrigger::rightAway(), StayGray::untilChromeQuits()),
          SitePin::showInColor),
  };
  EXPECT_EQ(rules, expected);
  EXPECT_EQ(rulesFile(), bytes);
  EXPECT_FALSE(hasBackup());
}

TEST_F(RuleStoreTest, SaveWritesTheCanonicalFileAndDropsUnknownMembers) {
  install("v3-valid.json");
  RuleSet rules = store().load();
  rules.daysOff[0].name = "Schaltjahr \"29.\" ü";
  store().save(rules);
  EXPECT_EQ(rulesFile(), testing::readFixture("Rules/v3-written.json"));
  // The rule on the defaults now carries the defaults, and reads back as the rules saved.
  EXPECT_EQ(store().load(), rules.savingSnapshot());
}

// Ids written by hand in lower case still read; they are written back in upper case.
TEST_F(RuleStoreTest, LowerCaseIdsAreReadAndWrittenBackInUpperCase) {
  put("rules.json", R"({"daysOff": [{"day": 1, "month": 5, "name": "May",
      "id": "a1b2c3d4-0000-4000-8000-0000000000ff"}], "sites": [], "schemaVersion": 3,
      "newSiteDefaults": {"days": [], "stayGray": {"kind": "untilLeave"},
      "trigger": {"kind": "rightAway"}}})");
  const RuleSet rules = store().load();
  EXPECT_EQ(rules.daysOff.at(0).id, id("A1B2C3D4-0000-4000-8000-0000000000FF"));
  store().save(rules);
  EXPECT_NE(rulesFile().find("\"A1B2C3D4-0000-4000-8000-0000000000FF\""), std::string::npos);
}

TEST_F(RuleStoreTest, SaveRefusesInvalidRulesWithoutCreatingOrChangingAnything) {
  RuleSet rules = RuleSet::fresh();
  rules.sites.push_back(
      SiteRule(Uuid::random(), "Not.Normal", true, SiteSettings(), SitePin::followSettings));
  EXPECT_THROW(store().save(rules), RuleError);
  EXPECT_FALSE(files.exists(dataFolder()));

  const std::string bytes = install("v3-valid.json");
  try {
    store().save(rules);
    FAIL();
  } catch (const RuleError& error) {
    EXPECT_EQ(error, RuleError::invalidHost());
  }
  EXPECT_EQ(rulesFile(), bytes);
}

TEST_F(RuleStoreTest, SaveFailuresAreTheFileSystemsErrorsAndKeepTheOldFile) {
  const std::string bytes = install("v3-valid.json");
  failWritesOf(store().fileURL());
  EXPECT_THROW(store().save(RuleSet::fresh()), FileError);
  EXPECT_EQ(rulesFile(), bytes);

  files.heal();
  files.fail(Operation::createFolder);
  EXPECT_THROW(store().save(RuleSet::fresh()), FileError);
  EXPECT_EQ(rulesFile(), bytes);
}

TEST_F(RuleStoreTest, ATextThatIsNotUtf8IsTheEncodersErrorAndKeepsTheOldFile) {
  const std::string bytes = install("v3-valid.json");
  RuleSet rules = store().load();
  rules.daysOff[0].name = "Leap \xFF day";
  EXPECT_THROW(store().save(rules), json::JsonError);
  EXPECT_EQ(rulesFile(), bytes);
}

TEST_F(RuleStoreTest, AVersion2FileIsBackedUpThenRewrittenAsVersion3) {
  const std::string bytes = install("v2-valid.json");
  const RuleSet rules = store().load();

  RuleSet expected = RulesJson::decodeRuleSet(json::parse(bytes));
  expected.schemaVersion = 3;
  EXPECT_EQ(rules, expected);
  EXPECT_EQ(backup(), bytes);
  EXPECT_EQ(json::parse(rulesFile())["schemaVersion"], 3);
  // On the defaults, the rule now carries them in its settings.
  const RuleSet reread = store().load();
  EXPECT_EQ(reread, expected.savingSnapshot());
  EXPECT_EQ(reread.sites[0].settings, expected.newSiteDefaults);
  EXPECT_EQ(backup(), bytes);
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(RuleStoreTest, AVersion1FileIsConvertedAndItsNotesLoggedAfterTheSave) {
  const std::string bytes = install("v1-valid.json");
  const RuleSet rules = store().load();
  EXPECT_EQ(backup(), bytes);
  EXPECT_EQ(store().load(), rules);
  EXPECT_EQ(rules.schemaVersion, 3);
  ASSERT_EQ(rules.sites.size(), 5u);
  EXPECT_EQ(rules.newSiteDefaults,
            SiteSettings({Weekday::monday, Weekday::friday}, GrayTrigger::rightAway(),
                         StayGray::forMinutes(20)));
  EXPECT_EQ(rules.sites[0].pin, SitePin::showInColor);
  EXPECT_EQ(rules.sites[0].settings, rules.newSiteDefaults);
  EXPECT_EQ(rules.sites[2].settings.hours, (ActiveHours{{9, 0}, {17, 30}}));
  EXPECT_EQ(rules.sites[3].settings.trigger,
            GrayTrigger::afterLimit(15, std::nullopt, CountPeriod::hour));
  EXPECT_EQ(rules.sites[4].settings.stayGray, StayGray::untilChromeQuits());
  EXPECT_EQ(rules.daysOff.size(), 1u);
  EXPECT_EQ(log.lines(),
            (std::vector<std::string>{
                "Converted rules: Defaults for new sites: kept gray for 20 minutes; its limit of 3 "
                "opens an hour could not be carried over.",
                "Converted rules: b.example: kept gray for 10 minutes; its limit of 4 opens an "
                "hour could not be carried over."}));
}

TEST_F(RuleStoreTest, AConversionWhoseWritesFailLeavesTheOldFileAndLogsNothing) {
  for (const char* fixture : {"v1-valid.json", "v2-valid.json"}) {
    const std::string bytes = install(fixture);
    failWritesOf(store().backupURL());
    EXPECT_EQ(errorOfLoad<FileError>(), fullDisk(store().backupURL())) << fixture;
    EXPECT_EQ(rulesFile(), bytes);
    EXPECT_FALSE(hasBackup());

    failWritesOf(store().fileURL());
    EXPECT_EQ(errorOfLoad<FileError>(), fullDisk(store().fileURL())) << fixture;
    EXPECT_EQ(rulesFile(), bytes);
    EXPECT_EQ(backup(), bytes);
    files.removeFile(dataFolder() / "rules.json.bak");
    files.heal();
  }
  EXPECT_TRUE(log.lines().empty());
}

// The rules store over this machine's disk (what lies in the place of its file: StoreFaultsTest).
class RuleStoreOnDiskTest : public testing::SandboxTest {
 protected:
  LocalFileSystem files;
  RecordingLog log;
};

TEST_F(RuleStoreOnDiskTest, TheDataFolderAndItsFilesAreTheOwnersOnly) {
  RuleStore store(sandbox / "share" / "Palewick", files, log);
  store.loadOrCreate();
  EXPECT_EQ(sandbox.mode("share"), 0700u);
  EXPECT_EQ(sandbox.mode("share/Palewick"), 0700u);
  EXPECT_EQ(sandbox.mode("share/Palewick/rules.json"), 0600u);

  sandbox.write("share/Palewick/rules.json", testing::readFixture("Rules/v2-valid.json"));
  fs::permissions(store.fileURL(), fs::perms(0644));
  store.load();
  EXPECT_EQ(sandbox.mode("share/Palewick/rules.json"), 0600u);
  EXPECT_EQ(sandbox.mode("share/Palewick/rules.json.bak"), 0600u);
}

class DataFolderTest : public testing::SandboxTest {
 protected:
  FakeEnvironment environment;
  LocalFileSystem files;
  RecordingLog log;

  fs::path folderOf(const FakeEnvironment& env) {
    return RuleStore::applicationSupport(env, files, log).directory();
  }
};

TEST_F(DataFolderTest, TheVariableWinsWhenSetAndNotEmpty) {
  environment.setHomeFolder(sandbox / "home");
  environment.set("PALEWICK_DATA_DIR", (sandbox / "custom").string());
  EXPECT_EQ(RuleStore::customDirectory(environment), sandbox / "custom");
  EXPECT_EQ(folderOf(environment), sandbox / "custom");

  environment.set("PALEWICK_DATA_DIR", "relative/data");
  EXPECT_EQ(RuleStore::customDirectory(environment), fs::current_path() / "relative/data");

  environment.set("PALEWICK_DATA_DIR", "~/data");  // no expansion
  EXPECT_EQ(RuleStore::customDirectory(environment), fs::current_path() / "~/data");

  environment.set("PALEWICK_DATA_DIR", "");
  EXPECT_EQ(RuleStore::customDirectory(environment), std::nullopt);
  EXPECT_EQ(folderOf(environment), sandbox / "home/.local/share/Palewick");
}

TEST_F(DataFolderTest, OtherwiseTheFolderIsPalewickInTheUsersDataFolder) {
  environment.setHomeFolder(sandbox / "home");
  EXPECT_EQ(folderOf(environment), sandbox / "home/.local/share/Palewick");
  EXPECT_EQ(RuleStore::legacyDirectory(environment), sandbox / "home/.local/share/PalewickApp");

  environment.set("XDG_DATA_HOME", (sandbox / "xdg").string());
  EXPECT_EQ(folderOf(environment), sandbox / "xdg/Palewick");
  EXPECT_EQ(RuleStore::legacyDirectory(environment), sandbox / "xdg/PalewickApp");

  environment.set("XDG_DATA_HOME", "relative/xdg");  // ignored, as the XDG rules say
  EXPECT_EQ(folderOf(environment), sandbox / "home/.local/share/Palewick");
  environment.set("XDG_DATA_HOME", "");
  EXPECT_EQ(folderOf(environment), sandbox / "home/.local/share/Palewick");
}

TEST_F(DataFolderTest, WithoutAnyFolderThereIsNoStore) {
  environment.setHomeFolder(std::nullopt);
  EXPECT_EQ(RuleStore::applicationSupportFolder(environment), std::nullopt);
  EXPECT_EQ(RuleStore::legacyDirectory(environment), std::nullopt);
  try {
    RuleStore::applicationSupport(environment, files, log);
    FAIL();
  } catch (const RuleStoreError& error) {
    EXPECT_EQ(error, RuleStoreError::noDataFolder());
  }
  environment.set("PALEWICK_DATA_DIR", (sandbox / "custom").string());
  EXPECT_EQ(folderOf(environment), sandbox / "custom");
}

TEST_F(DataFolderTest, TheLegacyFolderMovesOnlyWhenNothingIsInItsPlace) {
  const fs::path old = sandbox / "PalewickApp";
  const fs::path current = sandbox / "Palewick";
  const auto reset = [&] {
    fs::remove_all(old);
    fs::remove_all(current);
  };

  fs::create_directories(old / "sub");
  sandbox.write("PalewickApp/rules.json", "old rules");
  EXPECT_EQ(RuleStore::moveLegacyFolder(old, current, files), RuleStore::FolderMove::moved);
  EXPECT_FALSE(fs::exists(old));
  EXPECT_EQ(sandbox.read("Palewick/rules.json"), "old rules");
  EXPECT_TRUE(fs::is_directory(current / "sub"));

  reset();
  fs::create_directories(old);
  fs::create_directories(current);
  EXPECT_EQ(RuleStore::moveLegacyFolder(old, current, files),
            RuleStore::FolderMove::newFolderExists);
  EXPECT_TRUE(fs::exists(old));

  reset();
  fs::create_directories(old);
  sandbox.write("Palewick", "a file in the way");
  EXPECT_EQ(RuleStore::moveLegacyFolder(old, current, files),
            RuleStore::FolderMove::newFolderExists);
  EXPECT_TRUE(fs::is_directory(old));
  EXPECT_EQ(sandbox.read("Palewick"), "a file in the way");

  reset();
  EXPECT_EQ(RuleStore::moveLegacyFolder(old, current, files), RuleStore::FolderMove::noOldFolder);
  sandbox.write("PalewickApp", "a file, not a folder");
  EXPECT_EQ(RuleStore::moveLegacyFolder(old, current, files), RuleStore::FolderMove::noOldFolder);
  EXPECT_FALSE(fs::exists(current));

  reset();
  fs::create_directories(old);
  EXPECT_EQ(RuleStore::moveLegacyFolder(old, sandbox / "missing" / "Palewick", files),
            RuleStore::FolderMove::failed);
  EXPECT_TRUE(fs::is_directory(old));
}

}  // namespace
}  // namespace palewick
