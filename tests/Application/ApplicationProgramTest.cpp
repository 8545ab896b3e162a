#include "Application/ApplicationProgram.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/FileLocks.h"
#include "Support/FakeEnvironment.h"
#include "Support/ManualClock.h"
#include "Support/Sandbox.h"

extern char** environ;

namespace palewick {
namespace {

namespace fs = std::filesystem;

struct Result {
  int status = -1;
  std::string out;
  std::string errors;
};

class ApplicationProgramTest : public testing::SandboxTest {
 protected:
  ApplicationProgramTest() {
    environment.set("PALEWICK_DEFAULTS_DIR", (sandbox / "defaults").string());
  }

  // Runs the program in this process over `environment` with the scenario as standard input.
  Result run(const std::string& scenario, const std::vector<std::string>& arguments = {"-"}) {
    std::istringstream input(scenario);
    std::ostringstream out;
    std::ostringstream errors;
    Result result;
    result.status =
        runApplicationProgram(arguments, environment, input, out, errors, nullptr, &clock);
    result.out = out.str();
    result.errors = errors.str();
    return result;
  }
  Result runIn(const fs::path& dataFolder, const std::string& scenario) {
    environment.set("PALEWICK_DATA_DIR", dataFolder.string());
    return run(scenario);
  }
  static std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  FakeEnvironment environment;
  // This machine's clock: 2025-06-02 12:30:00 UTC.
  ManualClock clock{Date(770560200)};
};

TEST_F(ApplicationProgramTest, WrongArgumentsAndScenariosAreRefusedBeforeAnythingStarts) {
  const fs::path folder = sandbox / "data";
  environment.set("PALEWICK_DATA_DIR", folder.string());
  fs::create_directories(sandbox / "scenarios");
  const std::string scenarios = (sandbox / "scenarios").string();
  const std::string missing = (sandbox / "missing.scenario").string();
  const std::string usage = "usage: palewick [--pace FACTOR] [--screens FILE] [FILE|-]\n";
  const std::string unwritable = (sandbox / "missing/screens.txt").string();
  struct Case {
    std::vector<std::string> arguments;
    std::string errors;
  };
  const Case cases[] = {
      {{"--pace"}, "palewick: --pace needs a factor, such as 10\n" + usage},
      {{"--pace", "0"}, "palewick: the pace must be greater than 0, not 0\n" + usage},
      {{"--pace", "-1"}, "palewick: the pace must be greater than 0, not -1\n" + usage},
      {{"--pace", "fast"},
       "palewick: the pace must be a number, such as 10, not \"fast\"\n" + usage},
      {{"--pace", "1x"}, "palewick: the pace must be a number, such as 10, not \"1x\"\n" + usage},
      {{"--pace", "nan"}, "palewick: the pace must be a number, such as 10, not \"nan\"\n" + usage},
      {{"--pace", "2e6"}, "palewick: the pace must be at most 1000000, not 2e6\n" + usage},
      {{"--pace", "0.01"},
       "palewick: the pace must be at least 0.015625 (1/64), not 0.01\n" + usage},
      {{"a", "b"}, "palewick: one scenario at most, not both a and b\n" + usage},
      {{"--paces", "1"}, "palewick: unknown option --paces\n" + usage},
      {{"--screens"}, "palewick: --screens needs a file name\n" + usage},
      {{"--screens", ""}, "palewick: --screens needs a file name\n" + usage},
      {{"--screens", unwritable},
       "palewick: " + unwritable + " cannot be written: No such file or directory\n"},
      {{scenarios}, "palewick: " + scenarios + " is a folder, not a scenario file\n"},
      {{missing}, "palewick: " + missing + " cannot be read: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    const Result result = run("", c.arguments);
    EXPECT_EQ(result.status, 2) << c.arguments.front();
    EXPECT_EQ(result.errors, c.errors);
    EXPECT_EQ(result.out, "");
  }

  const Result wrongScenario = run("palewick start\nadvance soon\n");
  EXPECT_EQ(wrongScenario.status, 2);
  EXPECT_NE(wrongScenario.errors.find("<stdin>:2:"), std::string::npos) << wrongScenario.errors;
  EXPECT_FALSE(fs::exists(folder));
}

TEST_F(ApplicationProgramTest, HelpShowsTheUsageOnStandardOutputAndStartsNothing) {
  const fs::path folder = sandbox / "data";
  environment.set("PALEWICK_DATA_DIR", folder.string());
  const Result result = run("palewick start\n", {"--pace", "10", "--help", "-"});
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(result.out.starts_with("usage: palewick [--pace FACTOR] [--screens FILE] [FILE|-]\n"))
      << result.out;
  EXPECT_NE(result.out.find("--pace FACTOR"), std::string::npos);
  EXPECT_NE(result.out.find("--screens FILE"), std::string::npos);
  EXPECT_EQ(result.errors, "");
  EXPECT_FALSE(fs::exists(folder));
}

TEST_F(ApplicationProgramTest, WithoutAnyDataFolderItSaysSoInOneLineAndCreatesNothing) {
  const Result result = run("advance 1m\n");  // no variables, no home folder
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.errors,
            "no folder for the data: PALEWICK_DATA_DIR is not set and there is no home folder\n");
  EXPECT_EQ(result.out, "");
  EXPECT_TRUE(namesIn(sandbox.path()).empty());
}

TEST_F(ApplicationProgramTest, AHomeFolderThatDoesNotExistIsNotMadeForTheData) {
  environment.setHomeFolder(sandbox / "home");
  const Result missing = run("advance 1m\n");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.errors, "the home folder " + (sandbox / "home").string() +
                                " does not exist\n"
                                "no folder for the data: PALEWICK_DATA_DIR is not set and there is "
                                "no home folder\n");
  EXPECT_TRUE(namesIn(sandbox.path()).empty());

  // Inside a home folder that exists, the missing folders of the data are made.
  fs::create_directories(sandbox / "home");
  const Result made = run("advance 1m\n");
  EXPECT_EQ(made.status, 0) << made.errors;
  EXPECT_TRUE(fs::exists(sandbox / "home/.local/share/Palewick/rules.json"));

  // The data folder of the environment needs no home, and the lock makes its folders.
  fs::remove_all(sandbox / "home");
  environment.set("PALEWICK_DATA_DIR", (sandbox / "deep/down/data").string());
  const Result custom = run("advance 1m\n");
  EXPECT_EQ(custom.status, 0) << custom.errors;
  EXPECT_TRUE(fs::exists(sandbox / "deep/down/data/.palewick.lock"));
  EXPECT_FALSE(fs::exists(sandbox / "home"));
}

TEST_F(ApplicationProgramTest, TheDataFilesAreOnDiskAfterARunAndTheNextRunFindsThem) {
  const fs::path folder = sandbox / "data";
  const Result first = runIn(folder, "start 2025-03-10 09:00:00 Europe/Berlin\nadvance 10m\n");
  EXPECT_EQ(first.status, 0) << first.out << first.errors;
  EXPECT_EQ(first.out, "");
  EXPECT_EQ(namesIn(folder), (std::vector<std::string>{".palewick.lock", "history.json",
                                                       "rules.json", "running.json"}));
  EXPECT_EQ(fs::file_size(folder / ".palewick.lock"), 0u);
  EXPECT_EQ(sandbox.mode("data"), 0700u);
  const std::string rules = sandbox.read("data/rules.json");

  // The lock ended with the first run; the rules it created are those of the second.
  const Result second = runIn(folder, "palewick start\nadvance 1m\n");
  EXPECT_EQ(second.status, 0) << second.out << second.errors;
  EXPECT_EQ(sandbox.read("data/rules.json"), rules);
}

TEST_F(ApplicationProgramTest, ASecondCopyInTheSameWorldIsRefusedByTheLockOnDisk) {
  const fs::path folder = sandbox / "data";
  const Result result = runIn(folder,
                              "palewick start\n"
                              "palewick copy2 start\n"
                              "expect palewick copy2 refused\n"
                              "expect palewick running\n");
  EXPECT_EQ(result.status, 0) << result.out;
  EXPECT_EQ(result.errors,
            "[copy2] Palewick is already running\n[copy2] Look for it in the menu bar.\n");
}

TEST_F(ApplicationProgramTest, AKilledCopyStopsNothingAndLeavesTheLockFree) {
  const fs::path folder = sandbox / "data";
  const Result killed = runIn(folder, "palewick start\npalewick kill\nadvance 1m\n");
  EXPECT_EQ(killed.status, 0) << killed.out << killed.errors;
  EXPECT_FALSE(fs::exists(folder / "history.json")) << "the controller was not stopped";
  EXPECT_FALSE(fs::exists(folder / "running.json"));

  const Result quit = runIn(folder, "palewick start\npalewick quit\nexpect palewick quit\n");
  EXPECT_EQ(quit.status, 0) << quit.out << quit.errors;
  EXPECT_TRUE(fs::exists(folder / "history.json")) << "the controller was stopped at quit";
  EXPECT_TRUE(fs::exists(folder / "running.json"));
}

TEST_F(ApplicationProgramTest, TheRunGoesOnAfterAQuitOrAKillOnlyWhenALaterStepStartsItAgain) {
  const fs::path folder = sandbox / "data";
  const Result result = runIn(folder,
                              "start 2025-03-10 09:00:00 Europe/Berlin\n"
                              "palewick start\nadvance 10m\npalewick quit\nadvance 1m\n"
                              "palewick start\nexpect palewick running\n"
                              "expect log \"restored hour and day counts\" count 1\n"
                              "palewick kill\npalewick start\nexpect palewick running\n"
                              "palewick quit\nexpect palewick running\n");
  // The last check comes after the last quit with no start after it, so it never runs.
  EXPECT_EQ(result.status, 0) << result.out << result.errors;
  EXPECT_EQ(result.out, "");
  EXPECT_NE(result.errors.find("restored hour and day counts"), std::string::npos);
}

TEST_F(ApplicationProgramTest, TheDefaultsAndTheLoginItemOutlastTheRunInTheDefaultsFolder) {
  const fs::path folder = sandbox / "data";
  const Result first = runIn(folder,
                             "defaults set SettingsPage \"stats\"\n"
                             "palewick start\nexpect login-item enabled\n");
  EXPECT_EQ(first.status, 0) << first.out;
  EXPECT_EQ(namesIn(sandbox / "defaults"),
            (std::vector<std::string>{"com.palewick.Palewick.plist", "login-items.plist"}));
  EXPECT_EQ(sandbox.mode("defaults/com.palewick.Palewick.plist"), 0600u);

  // The person then takes the login item away; it stays away, as the registration is recorded.
  const Result second = runIn(folder,
                              "palewick start\n"
                              "expect default SettingsPage \"stats\"\n"
                              "expect default RegisteredAsLoginItem true\n"
                              "expect login-item enabled\nlogin-item remove\n");
  EXPECT_EQ(second.status, 0) << second.out;
  const Result third = runIn(folder, "palewick start\nexpect login-item not-registered\n");
  EXPECT_EQ(third.status, 0) << third.out;

  // Another folder of defaults is another person's: nothing recorded, the item registered anew.
  environment.set("PALEWICK_DEFAULTS_DIR", (sandbox / "other").string());
  const Result other = runIn(folder,
                             "expect default RegisteredAsLoginItem absent\n"
                             "palewick start\nexpect login-item enabled\n"
                             "expect default SettingsPage absent\n");
  EXPECT_EQ(other.status, 0) << other.out;
}

TEST_F(ApplicationProgramTest, WithoutAFolderOfDefaultsTheyLiveInTheUsersConfigurationFolder) {
  environment.set("PALEWICK_DEFAULTS_DIR", "");  // empty is unset
  fs::create_directories(sandbox / "home");
  environment.setHomeFolder(sandbox / "home");
  const Result result = runIn(sandbox / "data", "defaults set SetupSeen true\n");
  EXPECT_EQ(result.status, 0) << result.out;
  EXPECT_TRUE(fs::exists(sandbox / "home/.config/Palewick/com.palewick.Palewick.plist"));

  environment.set("XDG_CONFIG_HOME", (sandbox / "configuration").string());
  const Result configured = runIn(sandbox / "data",
                                  "expect default SetupSeen absent\n"
                                  "defaults set SetupSeen true\n");
  EXPECT_EQ(configured.status, 0) << configured.out;
  EXPECT_TRUE(fs::exists(sandbox / "configuration/Palewick/com.palewick.Palewick.plist"));

  // A home folder that does not exist is not made for them: they last the run only.
  environment.unset("XDG_CONFIG_HOME");
  environment.setHomeFolder(sandbox / "gone");
  const Result homeless = runIn(sandbox / "data",
                                "defaults set SetupSeen true\n"
                                "expect default SetupSeen true\n");
  EXPECT_EQ(homeless.status, 0) << homeless.out;
  EXPECT_FALSE(fs::exists(sandbox / "gone"));
}

TEST_F(ApplicationProgramTest, WithoutAStartTheWorldBeginsAtThisMachinesTimeInItsZoneAndLocale) {
  environment.set("TZ", "Europe/Berlin");
  environment.set("LANG", "de_DE.UTF-8");
  const Result today = runIn(sandbox / "data",
                             "expect clock 2025-06-02 14:30:00\nexpect locale de_DE\n"
                             "expect uptime 0s\nadvance 1m\npalewick quit\n");
  EXPECT_EQ(today.status, 0) << today.out;
  // The application's lines carry the local time.
  const Result again = runIn(sandbox / "data", "");
  EXPECT_EQ(again.errors, "14:30:00 restored hour and day counts\n");

  // A scenario that begins the world itself keeps its date, zone and fixed locale.
  const Result fixed = runIn(sandbox / "data",
                             "start 2025-03-10 09:00:00 UTC\n"
                             "expect clock 2025-03-10 09:00:00\nexpect locale en_US_POSIX\n");
  EXPECT_EQ(fixed.status, 0) << fixed.out;
}

TEST_F(ApplicationProgramTest, TheLegacyFolderMovesOnDiskOnlyWithoutACustomFolder) {
  const fs::path support = sandbox / "home" / ".local" / "share";
  fs::create_directories(support / "PalewickApp");
  sandbox.write("home/.local/share/PalewickApp/notes.txt", "kept");
  environment.setHomeFolder(sandbox / "home");

  const Result custom = runIn(sandbox / "data", "");
  EXPECT_EQ(custom.status, 0) << custom.errors;
  EXPECT_EQ(custom.errors, "");
  EXPECT_TRUE(fs::exists(support / "PalewickApp" / "notes.txt"));

  environment.unset("PALEWICK_DATA_DIR");
  const Result moved = run("");
  EXPECT_EQ(moved.status, 0) << moved.out;
  EXPECT_EQ(moved.errors, "moved the data folder from PalewickApp to Palewick\n");
  EXPECT_EQ(sandbox.read("home/.local/share/Palewick/notes.txt"), "kept");
  EXPECT_FALSE(fs::exists(support / "PalewickApp"));
  EXPECT_TRUE(fs::exists(support / "Palewick" / ".palewick.lock"));
  EXPECT_TRUE(fs::exists(support / "Palewick" / "rules.json"));
}

TEST_F(ApplicationProgramTest, AFailedCheckAndACommandThatCannotRunAnswerOne) {
  const fs::path folder = sandbox / "data";
  const Result failed = runIn(folder, "expect palewick refused\n");
  EXPECT_EQ(failed.status, 1);
  EXPECT_NE(failed.out.find("check failed: expect palewick refused"), std::string::npos);
  EXPECT_NE(failed.out.find("1 checks failed"), std::string::npos);

  const Result twice = runIn(folder, "palewick start\npalewick start\n");
  EXPECT_EQ(twice.status, 1);
  EXPECT_NE(twice.out.find("<stdin>:2: could not run `palewick start`"), std::string::npos)
      << twice.out;
  EXPECT_TRUE(fs::exists(folder / "history.json")) << "the copy still quits at the end";
}

// The program itself, started as a process of its own.
class ApplicationProcessTest : public testing::SandboxTest {
 protected:
  struct Process {
    pid_t pid = -1;
    int errors = -1;  // the read end of its standard error, when kept
  };

  // Starts `palewick ARGUMENTS` with PALEWICK_DATA_DIR = `folder`; standard output and, unless
  // `keepErrors`, standard error go to files in the sandbox.
  Process spawn(const fs::path& folder, const std::vector<std::string>& arguments, bool keepErrors,
                const std::string& name) {
    std::vector<std::string> variables{"PALEWICK_DATA_DIR=" + folder.string(),
                                       "PALEWICK_DEFAULTS_DIR=" + (sandbox / "defaults").string(),
                                       "HOME=" + (sandbox / "home").string()};
    std::vector<char*> environment;
    for (auto& variable : variables) environment.push_back(variable.data());
    environment.push_back(nullptr);
    std::vector<std::string> words{PALEWICK_BINARY};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    const std::string out = (sandbox / (name + ".out")).string();
    const std::string err = (sandbox / (name + ".err")).string();
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    Process process;
    int pipe[2] = {-1, -1};
    if (keepErrors) {
      EXPECT_EQ(::pipe(pipe), 0);
      posix_spawn_file_actions_adddup2(&actions, pipe[1], 2);
      posix_spawn_file_actions_addclose(&actions, pipe[0]);
      posix_spawn_file_actions_addclose(&actions, pipe[1]);
    } else {
      posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                       0600);
    }
    EXPECT_EQ(
        ::posix_spawn(&process.pid, argv[0], &actions, nullptr, argv.data(), environment.data()),
        0);
    posix_spawn_file_actions_destroy(&actions);
    if (keepErrors) {
      ::close(pipe[1]);
      process.errors = pipe[0];
    }
    return process;
  }

  // Runs the program to its end: its status, standard output and standard error.
  Result runToEnd(const fs::path& folder, const std::string& name) {
    const Process process = spawn(folder, {"/dev/null"}, false, name);
    Result result;
    int status = 0;
    EXPECT_EQ(::waitpid(process.pid, &status, 0), process.pid);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = sandbox.read(name + ".out");
    result.errors = sandbox.read(name + ".err");
    return result;
  }

  // Reads the process's standard error until `line` has come, or it ends.
  static bool awaitLine(int errors, const std::string& line) {
    std::string seen;
    char buffer[256];
    while (seen.find(line + "\n") == std::string::npos) {
      const ssize_t count = ::read(errors, buffer, sizeof buffer);
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) return false;
      seen.append(buffer, static_cast<std::size_t>(count));
    }
    return true;
  }
};

TEST_F(ApplicationProcessTest, ASecondProgramOverTheDataFolderIsRefusedUntilTheFirstIsKilled) {
  const fs::path folder = sandbox / "data";
  sandbox.write("holding.scenario", "updater refuse \"held\"\npalewick start\nadvance 1h\n");
  // The first program holds the lock for an hour of real time, unless it is killed.
  const Process first =
      spawn(folder, {"--pace", "1", (sandbox / "holding.scenario").string()}, true, "first");
  struct Killer {
    pid_t pid;
    ~Killer() {
      if (pid > 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
      }
    }
  } killer{first.pid};
  ASSERT_TRUE(awaitLine(first.errors, "not checking for updates: held"));

  const Result refused = runToEnd(folder, "second");
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.errors, "Palewick is already running\nLook for it in the menu bar.\n");
  EXPECT_EQ(refused.out, "");

  const Result elsewhere = runToEnd(sandbox / "other", "elsewhere");
  EXPECT_EQ(elsewhere.status, 0) << elsewhere.errors;

  ::kill(first.pid, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(first.pid, &status, 0), first.pid);
  killer.pid = -1;
  ::close(first.errors);
  EXPECT_TRUE(fs::exists(folder / ".palewick.lock"));
  const Result after = runToEnd(folder, "after");
  EXPECT_EQ(after.status, 0) << after.errors;
  EXPECT_EQ(after.errors, "");
}

}  // namespace
}  // namespace palewick

namespace palewick {
namespace {

TEST_F(ApplicationProgramTest, InATerminalTheScenarioComesFromAFileAndTheApplicationGoesOnAfterIt) {
  const fs::path folder = sandbox / "data";
  fs::create_directories(folder);
  environment.set("PALEWICK_DATA_DIR", folder.string());
  // A terminal whose input ends at once: the person leaves as soon as the scenario is over.
  std::FILE* screen = std::tmpfile();
  std::FILE* keys = std::tmpfile();
  const ProgramTerminal terminal{screen, keys, true, "xterm-256color"};
  const auto runInTerminal = [&](const std::vector<std::string>& arguments) {
    std::istringstream input("palewick start\n");
    std::ostringstream out, errors;
    Result result;
    result.status =
        runApplicationProgram(arguments, environment, input, out, errors, &terminal, &clock);
    result.out = out.str();
    result.errors = errors.str();
    return result;
  };

  const Result fromInput = runInTerminal({"-"});
  EXPECT_EQ(fromInput.status, 2);
  EXPECT_NE(fromInput.errors.find("the keyboard owns standard input"), std::string::npos)
      << fromInput.errors;
  EXPECT_TRUE(fs::is_empty(folder)) << "nothing started";

  // The demo's rules list the game.
  fs::copy_file(testing::fixturePath("../../demo/rules.json"), folder / "rules.json");
  const fs::path scenario = sandbox / "short.scenario";
  std::ofstream(scenario) << "start 2025-03-10 09:00:00 UTC\n"
                             "install com.example.Game \"Game\"; launch com.example.Game as game\n"
                             "window game g1 at 0,32 size 200x100 title \"Game\"; activate game\n"
                             "advance 2s\n"
                             "expect gray g1; expect screens 1; expect clock 2025-03-10 09:00:02\n"
                             "expect log \"no such line\"\n";
  // Paced a million times as fast as real time: the two seconds pass at once.
  const Result played = runInTerminal({"--pace", "1000000", scenario.string()});
  EXPECT_EQ(played.status, 1) << played.out;
  // Only the check that cannot pass failed: the terminal's size is the one screen, and the
  // clocks went on as the scenario said.
  EXPECT_NE(played.out.find("short.scenario:6"), std::string::npos) << played.out;
  EXPECT_NE(played.out.find("1 checks failed"), std::string::npos) << played.out;
  EXPECT_NE(played.errors.find("graying window"), std::string::npos)
      << "the log, held until the end: " << played.errors;
  EXPECT_GT(std::ftell(screen), 0L) << "the screen was drawn";
  EXPECT_TRUE(fs::exists(folder / "running.json")) << "quit normally when the input ended";
  EXPECT_TRUE(fs::exists(folder / "history.json"));

  // Another program holds the data folder: the alert is the person's on the screen (the input
  // ends, which dismisses it), and its texts are written once the screen has closed.
  SystemFileLocks locks;
  int error = 0;
  const int held = locks.openForLocking(folder / ".palewick.lock", error);
  ASSERT_GE(held, 0);
  ASSERT_EQ(locks.lockExclusiveNonBlocking(held), 0);
  const long drawnBefore = std::ftell(screen);
  const Result refused = runInTerminal({});
  locks.close(held);
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out, "Palewick is already running\nLook for it in the menu bar.\n");
  EXPECT_EQ(refused.errors, "");
  EXPECT_GT(std::ftell(screen), drawnBefore) << "the alert was drawn";
  std::fclose(screen);
  std::fclose(keys);
}

// Once the person has pressed a key other than the pace keys, the scenario's checks no longer
// judge the run; the text pictures go to their file and what was shown is summed up.
TEST_F(ApplicationProgramTest, InATerminalThePersonsKeysTakeTheRunFromTheChecks) {
  const fs::path folder = sandbox / "data";
  fs::create_directories(folder);
  environment.set("PALEWICK_DATA_DIR", folder.string());
  const fs::path scenario = sandbox / "short.scenario";
  std::ofstream(scenario) << "start 2025-03-10 09:00:00 UTC\n"
                             "caption \"Nothing much happens\"\n"
                             "advance 2s; show\n"
                             "expect log \"no such line\"\n";
  struct Case {
    const char* keys;
    int status;
  } cases[] = {
      {"", 1},           // nobody there
      {"\x1b[19~", 1},   // F8: faster
      {"\x1b[18~x", 0},  // F7, then a key of the person's own
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(c.keys)));
    std::FILE* screen = std::tmpfile();
    std::FILE* keys = std::tmpfile();
    std::fputs(c.keys, keys);
    std::rewind(keys);
    const ProgramTerminal terminal{screen, keys, true, "xterm-256color"};
    const fs::path screens = sandbox / "screens.txt";
    std::istringstream input;
    std::ostringstream out, errors;
    const int status = runApplicationProgram(
        {"--pace", "1000000", "--screens", screens.string(), scenario.string()}, environment, input,
        out, errors, &terminal);
    std::fclose(screen);
    std::fclose(keys);
    EXPECT_EQ(status, c.status) << out.str();
    const std::string said = out.str();
    EXPECT_NE(said.find("What was shown:\n  09:00 Nothing much happens\n"), std::string::npos)
        << said;
    EXPECT_EQ(said.find("screen 1"), std::string::npos) << "the pictures went to their file";
    std::ostringstream file;
    file << std::ifstream(screens).rdbuf();
    EXPECT_NE(file.str().find("== 09:00 Nothing much happens\n"), std::string::npos) << file.str();
    EXPECT_NE(file.str().find("09:00:02  Nothing much happens\nscreen 1"), std::string::npos)
        << file.str();
    if (c.status == 0) {
      EXPECT_NE(said.find("went otherwise than the scenario tells because of what you did: 1 "
                          "check saw something else"),
                std::string::npos)
          << said;
      EXPECT_EQ(said.find("checks failed"), std::string::npos) << said;
      EXPECT_NE(file.str().find("check failed: expect log"), std::string::npos)
          << "what the check saw goes with the pictures";
    } else {
      EXPECT_NE(said.find("short.scenario:4: check failed"), std::string::npos) << said;
      EXPECT_NE(said.find("1 checks failed"), std::string::npos) << said;
    }
  }
}

// While the application is not running nothing the person can see or do happens: that stretch
// passes at a pace of its own, however slow the scenario's pace. Two minutes at ten times real
// time would take twelve seconds; quickly passed they take a fraction of one.
TEST_F(ApplicationProgramTest, InATerminalTheStretchWithoutTheApplicationPassesQuickly) {
  const fs::path folder = sandbox / "data";
  fs::create_directories(folder);
  environment.set("PALEWICK_DATA_DIR", folder.string());
  const fs::path scenario = sandbox / "stretch.scenario";
  std::ofstream(scenario) << "start 2025-03-10 09:00:00 UTC\n"
                             "palewick start; palewick quit\n"
                             "advance 2m\n"
                             "palewick start; expect clock 2025-03-10 09:02:00; palewick quit\n";
  // A person who is there and presses nothing: the keyboard stays open.
  int keyPipe[2];
  ASSERT_EQ(pipe(keyPipe), 0);
  std::FILE* keys = fdopen(keyPipe[0], "r");
  std::FILE* screen = std::tmpfile();
  const ProgramTerminal terminal{screen, keys, true, "xterm-256color"};
  std::istringstream input;
  std::ostringstream out, errors;
  const auto began = std::chrono::steady_clock::now();
  const int status = runApplicationProgram({"--pace", "10", scenario.string()}, environment, input,
                                           out, errors, &terminal);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - began;
  std::fclose(keys);
  close(keyPipe[1]);
  std::fclose(screen);
  EXPECT_EQ(status, 0) << out.str() << errors.str();
  EXPECT_LT(took.count(), 8.0) << "the two minutes were not passed quickly";
}

}  // namespace
}  // namespace palewick
