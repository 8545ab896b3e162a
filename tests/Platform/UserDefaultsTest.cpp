#include "Platform/UserDefaults.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <limits>
#include <memory>

#include "Platform/Sim/SimUserDefaults.h"
#include "Support/FakeEnvironment.h"
#include "Support/Sandbox.h"

namespace palewick {
namespace {

namespace fs = std::filesystem;

// The contract both defaults keep, run against the file on disk and against the simulated
// desktop's world store. `open` gives a new defaults object over the same store, as a restarted
// process gets.
struct Implementation {
  const char* name;
  std::function<std::unique_ptr<UserDefaults>(const fs::path& folder, SimDefaultsStore& world)>
      open;
  friend void PrintTo(const Implementation& implementation, std::ostream* out) {
    *out << implementation.name;
  }
};

class UserDefaultsContractTest : public ::testing::TestWithParam<Implementation> {
 protected:
  std::unique_ptr<UserDefaults> open() { return GetParam().open(sandbox.path(), world); }

  testing::Sandbox sandbox;
  SimDefaultsStore world;
};

TEST_P(UserDefaultsContractTest, ValuesOfEveryTypeSurviveARestart) {
  const plist::Dictionary nested{{"inner", {std::string("text")}}};
  const std::pair<const char*, plist::Value> values[] = {
      {"text", {std::string("stats")}},
      {"flag", {true}},
      {"number", {std::int64_t{-7}}},
      {"real", {2.5}},
      {"date", {Date(812345678.25)}},
      {"data", {plist::Data{std::string("\x00\xff", 2)}}},
      {"array", {plist::Array{{std::int64_t{1}}, {std::string("two")}}}},
      {"dictionary", {nested}},
  };
  {
    auto defaults = open();
    for (const auto& [key, value] : values) defaults->set(key, value);
  }
  auto restarted = open();
  for (const auto& [key, value] : values) EXPECT_EQ(restarted->object(key), value) << key;
  EXPECT_EQ(restarted->object("never set"), std::nullopt);
}

TEST_P(UserDefaultsContractTest, SetReplacesAndRemoveForgetsAcrossARestart) {
  {
    auto defaults = open();
    defaults->set("SettingsPage", {std::string("stats")});
    defaults->set("SettingsPage", {std::string("daysOff")});
    defaults->set("SetupSeen", {true});
    defaults->remove("SetupSeen");
    defaults->remove("never set");
    EXPECT_EQ(defaults->stringForKey("SettingsPage"), "daysOff");
    EXPECT_FALSE(defaults->object("SetupSeen"));
  }
  auto restarted = open();
  EXPECT_EQ(restarted->stringForKey("SettingsPage"), "daysOff");
  EXPECT_FALSE(restarted->object("SetupSeen"));
}

TEST_P(UserDefaultsContractTest, TypedReadsConvertAsTheSystemDoes) {
  struct Case {
    const char* what;
    std::optional<plist::Value> stored;
    bool asBool;
    std::optional<std::string> asString;
  };
  const Case cases[] = {
      {"absent", std::nullopt, false, std::nullopt},
      {"true", plist::Value{true}, true, std::nullopt},
      {"false", plist::Value{false}, false, std::nullopt},
      {"number 7", plist::Value{std::int64_t{7}}, true, "7"},
      {"number 0", plist::Value{std::int64_t{0}}, false, "0"},
      {"real 0.5", plist::Value{0.5}, true, "0.5"},
      {"text YES", plist::Value{std::string("YES")}, true, "YES"},
      {"text true", plist::Value{std::string("True")}, true, "True"},
      {"text 12", plist::Value{std::string("12")}, true, "12"},
      {"text 0", plist::Value{std::string("0")}, false, "0"},
      {"text stats", plist::Value{std::string("stats")}, false, "stats"},
      {"empty text", plist::Value{std::string()}, false, ""},
      {"data", plist::Value{plist::Data{"1"}}, false, std::nullopt},
      {"array", plist::Value{plist::Array{{true}}}, false, std::nullopt},
  };
  auto defaults = open();
  for (const Case& c : cases) {
    if (c.stored) {
      defaults->set("key", *c.stored);
    } else {
      defaults->remove("key");
    }
    EXPECT_EQ(defaults->boolForKey("key"), c.asBool) << c.what;
    EXPECT_EQ(defaults->stringForKey("key"), c.asString) << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Implementations, UserDefaultsContractTest,
    ::testing::Values(Implementation{"File",
                                     [](const fs::path& folder, SimDefaultsStore&) {
                                       return std::make_unique<FileUserDefaults>(
                                           folder / "Palewick" / "com.palewick.plist");
                                     }},
                      Implementation{"Sim",
                                     [](const fs::path&, SimDefaultsStore& world) {
                                       return std::make_unique<SimUserDefaults>(world,
                                                                                "com.palewick");
                                     }}),
    [](const auto& test) { return std::string(test.param.name); });

class FileUserDefaultsTest : public testing::SandboxTest {};

TEST_F(FileUserDefaultsTest, CreatesItsFolderAndFileOwnerOnly) {
  const fs::path file = sandbox / "config" / "Palewick" / "com.palewick.plist";
  FileUserDefaults(file).set("SetupSeen", {true});

  struct Case {
    fs::path path;
    mode_t mode;
  };
  for (const Case& c :
       {Case{sandbox / "config", 0700}, Case{file.parent_path(), 0700}, Case{file, 0600}}) {
    struct stat info {};
    ASSERT_EQ(::stat(c.path.c_str(), &info), 0) << c.path;
    EXPECT_EQ(info.st_mode & 07777, c.mode) << c.path;
  }
}

TEST_F(FileUserDefaultsTest, AnUnreadableFileReadsAsEmptyAndIsReplacedByTheNextChange) {
  sandbox.write("defaults.plist", "not a property list");
  const fs::path file = sandbox / "defaults.plist";
  {
    FileUserDefaults defaults(file);
    EXPECT_FALSE(defaults.object("SetupSeen"));
    defaults.set("SetupSeen", {true});
  }
  EXPECT_TRUE(FileUserDefaults(file).boolForKey("SetupSeen"));
}

TEST_F(FileUserDefaultsTest, WhatAFileLoadsLoadsTheSameAfterTheNextChange) {
  const auto document = [](const std::string& entries) {
    return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>" + entries + "</dict></plist>";
  };
  struct Case {
    const char* what;
    std::string file;
  };
  const Case cases[] = {
      {"every kind of value",
       document("<key></key><string>empty key</string><key>text</key><string>caf\xC3\xA9</string>"
                "<key>count</key><integer>-7</integer><key>ratio</key><real>0.25</real>"
                "<key>when</key><date>2024-03-01T12:30:00Z</date><key>list</key><array><true/>"
                "<data>AAH+</data></array>")},
      // Written back, a key that is not UTF-8 became a second empty key, and the file no longer
      // loaded at all.
      {"a key that is not UTF-8", document("<key></key><string>empty key</string><key>\x87"
                                           "ext</key><string>a</string>")},
      // Written back, a text was cut at its first NUL.
      {"a text holding a NUL", document(std::string("<key>text</key><string>a\0b</string>", 35))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sandbox.write("defaults.plist", c.file);
    const fs::path file = sandbox / "defaults.plist";
    const std::vector<std::string> keys = {"",
                                           "text",
                                           "count",
                                           "ratio",
                                           "when",
                                           "list",
                                           "\x87"
                                           "ext"};
    std::vector<std::optional<plist::Value>> loaded;
    {
      FileUserDefaults defaults(file);
      for (const auto& key : keys) loaded.push_back(defaults.object(key));
      defaults.set("SetupSeen", {true});
    }
    FileUserDefaults again(file);
    for (std::size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(again.object(keys[i]), loaded[i]);
    EXPECT_TRUE(again.boolForKey("SetupSeen"));
  }
}

TEST_F(FileUserDefaultsTest, EveryValueSetLoadsTheSameInTheNextRun) {
  struct Case {
    const char* what;
    plist::Value set;
    plist::Value loaded;
  };
  const Case cases[] = {
      {"text", {std::string("caf\xC3\xA9")}, {std::string("caf\xC3\xA9")}},
      {"smallest integer",
       {std::numeric_limits<std::int64_t>::min()},
       {std::numeric_limits<std::int64_t>::min()}},
      {"real", {-0.1}, {-0.1}},
      {"date with milliseconds", {Date(681088.445)}, {Date(681088.445)}},
      // Read back, dates before 2001 lost the sign of their fraction.
      {"date before 2001", {Date(-1.5)}, {Date(-1.5)}},
      {"date beyond the file's range", {Date(1e12)}, {Date(2147483647.0)}},
      {"data and array",
       {plist::Array{{plist::Data{std::string("\0\xFE", 2)}}, {false}}},
       {plist::Array{{plist::Data{std::string("\0\xFE", 2)}}, {false}}}},
  };
  const fs::path file = sandbox / "defaults.plist";
  for (const Case& c : cases) {
    FileUserDefaults(file).set("key", c.set);
    EXPECT_EQ(FileUserDefaults(file).object("key"), c.loaded) << c.what;
  }
}

TEST_F(FileUserDefaultsTest, AFailedWriteKeepsTheValueForThisRun) {
  sandbox.write("blocker", "a file where the folder should be");
  FileUserDefaults defaults(sandbox / "blocker" / "defaults.plist");
  defaults.set("SettingsPage", {std::string("stats")});
  EXPECT_EQ(defaults.stringForKey("SettingsPage"), "stats");
}

TEST(FileUserDefaultsStandardFileTest, LiesInTheUsersConfigurationFolder) {
  struct Case {
    const char* what;
    std::optional<std::string> xdgConfigHome;
    std::optional<fs::path> home;
    std::optional<fs::path> file;
  };
  const Case cases[] = {
      {"XDG_CONFIG_HOME", "/cfg", "/home/ann", fs::path("/cfg/Palewick/com.palewick.plist")},
      {"home folder", std::nullopt, "/home/ann",
       fs::path("/home/ann/.config/Palewick/com.palewick.plist")},
      {"empty XDG_CONFIG_HOME", "", "/home/ann",
       fs::path("/home/ann/.config/Palewick/com.palewick.plist")},
      {"relative XDG_CONFIG_HOME", "cfg", "/home/ann",
       fs::path("/home/ann/.config/Palewick/com.palewick.plist")},
      {"neither", std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    FakeEnvironment environment;
    if (c.xdgConfigHome) environment.set("XDG_CONFIG_HOME", *c.xdgConfigHome);
    environment.setHomeFolder(c.home);
    EXPECT_EQ(FileUserDefaults::standardFile(environment, "com.palewick"), c.file) << c.what;
  }
}

TEST(SimDefaultsStoreTest, DomainsAreSeparateAndTakeWrongTypedValues) {
  SimDefaultsStore world;
  world.put("com.palewick", "SettingsPage", {std::int64_t{7}});
  SimUserDefaults palewick(world, "com.palewick");
  SimUserDefaults other(world, "org.other");
  other.set("SettingsPage", {std::string("stats")});

  EXPECT_EQ(palewick.object("SettingsPage"), plist::Value{std::int64_t{7}});
  EXPECT_EQ(other.stringForKey("SettingsPage"), "stats");
  world.erase("com.palewick", "SettingsPage");
  EXPECT_FALSE(palewick.object("SettingsPage"));
}

}  // namespace
}  // namespace palewick
