// The application program killed with SIGKILL at random moments of a working day on the demo's
// desktop and started again, round after round. After every kill each file of the data folder
// loads with the stores and nothing lies beside them (nothing set aside, no leftover); the counts
// lose only what was counted since their last save, that save is never more than the save
// interval older than the last reading, and the next start takes up everything saved: the counts
// of the hour and the day (and of the browsing session, while the browser that opened it still
// runs), the usage history, and the time the kill lost, which it counts as unobserved.
//
// A round is one run of the program over one scenario: the desktop as the previous round left it
// (its browsers still running with their launch dates, unless one was started again meanwhile),
// `palewick start`, random desktop actions, then the kill. The kill lands after a random stretch
// of virtual time: there the scenario goes on with `show`s into standard output, a pipe this test
// does not read, so the program is held at that very moment until the kill arrives, and the seed
// reproduces every kill exactly (KILL_SEED=N runs a given seed; KILL_KEEP=DIR keeps the
// scenarios, logs and folders of a failed run there). The same scenario without the kill, run to
// its end over a copy of the data folder, gives the counts at the kill moment.

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "PalewickApp/GrayController.h"
#include "PalewickCore/RuleStore.h"
#include "PalewickCore/TrackerSnapshotStore.h"
#include "PalewickCore/UsageStore.h"
#include "Platform/Calendar.h"
#include "Platform/FileSystem.h"
#include "Platform/Sim/SimCompositor.h"
#include "Support/RecordingLog.h"
#include "Support/Sandbox.h"
#include "Support/UsageHistoryPrinting.h"

extern char** environ;

namespace palewick {
namespace {

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif
#else
constexpr bool sanitized = false;
#endif

// Fewer rounds under the sanitizers, where every run of the program is several times slower.
constexpr int kills = sanitized ? 25 : 100;

// The reading that saves is at most the save interval after the last save, and readings come at
// least every backup interval (and the coalescing delay) while a browser or a listed app runs.
constexpr double unsavedAtMost = GrayController::countsSaveInterval +
                                 GrayController::backupInterval + GrayController::coalescingDelay +
                                 0.05;
// The visit tracker keeps the opens of the last 25 hours.
constexpr double trackerKeeps = 25 * 3600;
constexpr double tolerance = 1e-3;

// 2025-03-10 09:00:00 in Berlin; the machine booted two hours earlier and stays up.
const Date base = Date::fromUnixSeconds(1'741'593'600);
constexpr std::int64_t bootedBefore = 2 * 3600 * 1000;
constexpr std::string_view zone = "Europe/Berlin";

// Draws of a seeded engine whose sequence the standard fixes, read without a distribution so a
// seed gives the same rounds with every library.
class Dice {
 public:
  explicit Dice(std::uint64_t seed) : engine_(seed) {}
  std::int64_t between(std::int64_t low, std::int64_t high) {
    return low + static_cast<std::int64_t>(engine_() % static_cast<std::uint64_t>(high - low + 1));
  }
  bool percent(int chance) { return between(1, 100) <= chance; }
  template <typename T>
  const T& pick(const std::vector<T>& from) {
    return from[static_cast<std::size_t>(between(0, static_cast<std::int64_t>(from.size()) - 1))];
  }

 private:
  std::mt19937_64 engine_;
};

// Times are whole milliseconds after `base`.
Date dateOf(std::int64_t ms) { return base + static_cast<double>(ms) / 1000; }

std::string secondsText(std::int64_t ms) {
  std::string fraction = std::to_string(ms % 1000);
  fraction.insert(0, 3 - fraction.size(), '0');
  return std::to_string(ms / 1000) + "." + fraction + "s";
}

// The demo's desktop as it stands between and during rounds.
struct Window {
  std::string role;  // the window's part on the desktop, its alias in the first round
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  std::string tab;  // none for the game
  int scriptID = 0;
  std::string alias;
};

struct App {
  std::string bundleID;
  std::string name;
  std::string role;
  bool browser = true;
  bool running = false;
  std::int64_t launched = 0;
  std::vector<Window> windows;
  std::string alias;
};

const std::vector<std::string> addresses = {"https://www.youtube.com/watch?v=morning",
                                            "https://www.youtube.com/watch?v=second",
                                            "https://www.youtube.com/",
                                            "https://news.example.net/world",
                                            "https://docs.example.org/guide",
                                            "https://example.com/"};

struct Desktop {
  App chrome{"com.google.Chrome",
             "Google Chrome",
             "chrome",
             true,
             true,
             -600'000,
             {{"c1", 40, 60, 760, 520, "https://example.com/", 41, ""},
              {"c2", 840, 60, 620, 420, "https://news.example.net/", 42, ""}},
             ""};
  App safari{"com.apple.Safari",
             "Safari",
             "safari",
             true,
             true,
             -300'000,
             {{"s1", 840, 520, 620, 400, "https://docs.example.org/", 7, ""}},
             ""};
  App game{"com.example.Game",
           "Game",
           "game",
           false,
           false,
           0,
           {{"g1", 200, 600, 500, 340, "", 0, ""}},
           ""};
  bool locked = false;
  int space = 1;
  bool chromeHung = false;

  std::vector<App*> apps() { return {&chrome, &safari, &game}; }
  bool anyRunning() { return chrome.running || safari.running || game.running; }
};

// One round's scenario, written while the desktop model follows it.
struct Round {
  std::string scenario;  // up to the kill moment
  std::int64_t start = 0;
  std::int64_t kill = 0;
  // How long a browser or the listed game ran in this round, and the last moment one did.
  std::int64_t activeFor = 0;
  std::optional<std::int64_t> activeUntil;
  // The earliest launch among the browsers running at the start.
  std::optional<std::int64_t> earliestBrowserAtStart;
};

class RoundWriter {
 public:
  RoundWriter(Desktop& desktop, Dice& dice, std::int64_t start, int number)
      : desktop_(desktop), dice_(dice), now_(start), number_(number) {
    round_.start = start;
  }

  Round write(int actions) {
    setUp();
    for (int i = 0; i < actions; ++i) act();
    // The kill moment lies a random stretch after the last action.
    advance(dice_.between(1, 240'000));
    line("expect palewick running");
    round_.kill = now_;
    round_.scenario = text_.str();
    return round_;
  }

 private:
  void line(const std::string& text) { text_ << text << "\n"; }

  std::string alias(const std::string& role) { return role + "r" + std::to_string(number_); }

  void setUp() {
    const Calendar berlin = Calendar::make(zone, "en_US_POSIX", "");
    const auto local = berlin.components(dateOf(now_));
    char when[32];
    std::snprintf(when, sizeof when, "%04d-%02d-%02d %02d:%02d:%02d", local->year, local->month,
                  local->day, local->hour, local->minute, local->second);
    line("# round " + std::to_string(number_));
    line(std::string("start ") + when + " " + std::string(zone) + " uptime " +
         secondsText(now_ + bootedBefore));
    line("screen 0 0 1512 982");
    line("install com.google.Chrome \"Google Chrome\"; install com.apple.Safari \"Safari\"");
    line("install com.example.Game \"Game\"; accessibility trusted");
    desktop_.locked = false;
    desktop_.space = 1;
    desktop_.chromeHung = false;
    for (App* app : desktop_.apps()) {
      if (!app->running) continue;
      if (app->browser &&
          (!round_.earliestBrowserAtStart || app->launched < *round_.earliestBrowserAtStart)) {
        round_.earliestBrowserAtStart = app->launched;
      }
      launch(*app, "launched -" + secondsText(now_ - app->launched));
    }
    line("palewick start");
  }

  void launch(App& app, const std::string& when) {
    app.alias = alias(app.role) + "n" + std::to_string(++launches_);
    app.running = true;
    if (when.empty()) app.launched = now_;
    line("launch " + app.bundleID + " as " + app.alias + (when.empty() ? "" : " " + when));
    if (app.browser) line("automation " + app.alias + " allowed");
    for (Window& window : app.windows) {
      window.alias = alias(window.role) + "n" + std::to_string(launches_);
      line("window " + app.alias + " " + window.alias + " at " + std::to_string(window.x) + "," +
           std::to_string(window.y) + " size " + std::to_string(window.width) + "x" +
           std::to_string(window.height) +
           (window.tab.empty() ? ""
                               : " tab " + window.tab + " id " + std::to_string(window.scriptID)) +
           " title \"" + window.role + "\"");
    }
    if (!app.browser) line("activate " + app.alias);
  }

  void quit(App& app) {
    line("quit " + app.alias);
    app.running = false;
    if (&app == &desktop_.chrome) desktop_.chromeHung = false;
  }

  void advance(std::int64_t ms) {
    line("advance " + secondsText(ms));
    now_ += ms;
    if (desktop_.anyRunning()) {
      round_.activeFor += ms;
      round_.activeUntil = now_;
    }
  }

  std::vector<Window*> browserWindows() {
    std::vector<Window*> windows;
    for (App* app : {&desktop_.chrome, &desktop_.safari}) {
      if (!app->running) continue;
      for (Window& window : app->windows) windows.push_back(&window);
    }
    return windows;
  }

  void act() {
    const std::int64_t kind = dice_.between(0, 99);
    const auto windows = browserWindows();
    if (kind < 35) {
      // Mostly short stretches, now and then a long one past a save.
      advance(dice_.percent(80) ? dice_.between(500, 90'000) : dice_.between(90'000, 420'000));
    } else if (kind < 55 && !windows.empty()) {
      Window& window = *dice_.pick(windows);
      window.tab = dice_.pick(addresses);
      line("tab " + window.alias + " " + window.tab);
    } else if (kind < 62 && !windows.empty()) {
      Window& window = *dice_.pick(windows);
      window.x = static_cast<int>(dice_.between(0, 900));
      window.y = static_cast<int>(dice_.between(30, 560));
      line("move " + window.alias + " " + std::to_string(window.x) + "," +
           std::to_string(window.y));
    } else if (kind < 67) {
      line(desktop_.locked ? "unlock" : "lock");
      desktop_.locked = !desktop_.locked;
    } else if (kind < 71) {
      desktop_.space = 3 - desktop_.space;
      line("space " + std::to_string(desktop_.space));
    } else if (kind < 76 && desktop_.chrome.running) {
      desktop_.chromeHung = !desktop_.chromeHung;
      line("browser " + desktop_.chrome.alias + (desktop_.chromeHung ? " hung" : " responsive"));
    } else if (kind < 82) {
      App& game = desktop_.game;
      if (game.running) {
        quit(game);
      } else {
        launch(game, "");
      }
    } else if (kind < 88) {
      App& safari = desktop_.safari;
      if (safari.running) {
        quit(safari);
      } else {
        launch(safari, "");
      }
    } else if (kind < 92) {
      App& chrome = desktop_.chrome;
      if (chrome.running) {
        quit(chrome);
      } else {
        launch(chrome, "");
      }
    } else {
      std::vector<App*> running;
      for (App* app : desktop_.apps()) {
        if (app->running) running.push_back(app);
      }
      if (!running.empty()) line("activate " + dice_.pick(running)->alias);
    }
  }

  Desktop& desktop_;
  Dice& dice_;
  std::int64_t now_;
  int number_;
  int launches_ = 0;
  Round round_;
  std::ostringstream text_;
};

// What lies in a data folder after a run, as the stores load it.
struct Files {
  RuleSet rules = RuleSet::fresh();
  UsageHistory history;
  std::optional<TrackerSnapshot> snapshot;
};

double totalUnobserved(const UsageHistory& history) {
  double total = 0;
  for (const auto& [key, day] : history.days) total += day.unobservedSeconds;
  return total;
}

const UsageHistory::Totals* totalsIn(const UsageHistory& history, const std::string& day,
                                     const std::string& key) {
  const auto found = history.days.find(day);
  if (found == history.days.end()) return nullptr;
  const auto site = found->second.sites.find(key);
  return site == found->second.sites.end() ? nullptr : &site->second;
}

// Every counter of `earlier` is still in `later`, at least as high; the most seconds that any
// site and day gained between them.
double gainedSince(const UsageHistory& earlier, const UsageHistory& later,
                   const std::string& what) {
  double most = 0;
  for (const auto& [day, counts] : earlier.days) {
    for (const auto& [key, before] : counts.sites) {
      const UsageHistory::Totals* after = totalsIn(later, day, key);
      const UsageHistory::Totals none;
      const UsageHistory::Totals& now = after ? *after : none;
      EXPECT_GE(now.seconds, before.seconds - tolerance) << what << ": " << key << " on " << day;
      EXPECT_GE(now.graySeconds, before.graySeconds - tolerance)
          << what << ": " << key << " on " << day;
      EXPECT_GE(now.visits, before.visits) << what << ": " << key << " on " << day;
      EXPECT_GE(now.grayLeft, before.grayLeft) << what << ": " << key << " on " << day;
      EXPECT_GE(now.grayStayed, before.grayStayed) << what << ": " << key << " on " << day;
    }
  }
  for (const auto& [day, counts] : later.days) {
    for (const auto& [key, after] : counts.sites) {
      const UsageHistory::Totals* before = totalsIn(earlier, day, key);
      most = std::max(most, after.seconds - (before ? before->seconds : 0));
    }
  }
  return most;
}

struct Process {
  pid_t pid = -1;
  int output = -1;  // the read end of its standard output, when held
};

struct Outcome {
  std::string output;  // what standard output held
  std::string errors;  // its standard error
  int status = -1;     // the exit status, or -1 when it was killed
  bool killed = false;
};

class ApplicationKillTest : public testing::SandboxTest {
 protected:
  // Starts `palewick FILE` over `folder`; standard output goes into a pipe of the smallest size
  // when `held`, else into a file, and standard error into a file.
  Process spawn(const fs::path& folder, const fs::path& scenario, const std::string& name,
                bool held) {
    std::vector<std::string> variables{"PALEWICK_DATA_DIR=" + folder.string(),
                                       "PALEWICK_DEFAULTS_DIR=" + (sandbox / "defaults").string(),
                                       "HOME=" + (sandbox / "home").string()};
    for (char** variable = environ; *variable != nullptr; ++variable) {
      const std::string_view text(*variable);
      if (text.starts_with("ASAN_OPTIONS=") || text.starts_with("UBSAN_OPTIONS=") ||
          text.starts_with("LSAN_OPTIONS=")) {
        variables.emplace_back(text);
      }
    }
    std::vector<char*> environment;
    for (auto& variable : variables) environment.push_back(variable.data());
    environment.push_back(nullptr);
    std::string program = PALEWICK_BINARY;
    std::string file = scenario.string();
    std::vector<char*> argv{program.data(), file.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    const std::string out = (sandbox / (name + ".out")).string();
    const std::string err = (sandbox / (name + ".err")).string();
    Process process;
    int pipe[2] = {-1, -1};
    if (held) {
      EXPECT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
      // The smallest pipe the system gives; the scenario's `show`s fill any size.
      ::fcntl(pipe[1], F_SETPIPE_SZ, 4096);
      posix_spawn_file_actions_adddup2(&actions, pipe[1], 1);
    } else {
      posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                       0600);
    }
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    EXPECT_EQ(
        ::posix_spawn(&process.pid, argv[0], &actions, nullptr, argv.data(), environment.data()),
        0);
    posix_spawn_file_actions_destroy(&actions);
    if (held) {
      ::close(pipe[1]);
      process.output = pipe[0];
    }
    return process;
  }

  // Waits until the held program writes (it has reached the kill moment, or a check failed),
  // kills it, and reads what it wrote.
  Outcome killWhenHeld(const Process& process, const std::string& name) {
    Outcome outcome;
    pollfd ready{process.output, POLLIN, 0};
    const int waited = ::poll(&ready, 1, 300'000);
    EXPECT_EQ(waited, 1) << name << ": the program neither wrote nor ended";
    EXPECT_EQ(::kill(process.pid, SIGKILL), 0);
    int status = 0;
    EXPECT_EQ(::waitpid(process.pid, &status, 0), process.pid);
    outcome.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    if (WIFEXITED(status)) outcome.status = WEXITSTATUS(status);
    ::fcntl(process.output, F_SETFL, O_NONBLOCK);
    char buffer[4096];
    for (ssize_t count; (count = ::read(process.output, buffer, sizeof buffer)) > 0;) {
      outcome.output.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(process.output);
    outcome.errors = sandbox.read(name + ".err");
    return outcome;
  }

  Outcome runToEnd(const Process& process, const std::string& name) {
    Outcome outcome;
    int status = 0;
    EXPECT_EQ(::waitpid(process.pid, &status, 0), process.pid);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.output = sandbox.read(name + ".out");
    outcome.errors = sandbox.read(name + ".err");
    return outcome;
  }

  // Loads every file of the data folder with the stores; nothing else may lie there.
  Files load(const fs::path& folder, const std::string& what) {
    static const std::set<std::string> known{".palewick.lock", "rules.json", "history.json",
                                             "running.json"};
    for (const auto& entry : fs::directory_iterator(folder)) {
      EXPECT_TRUE(known.contains(entry.path().filename().string()))
          << what << ": " << entry.path().filename().string() << " lies in the data folder";
    }
    Files files;
    RecordingLog log;
    RuleStore rules(folder, disk_, log);
    try {
      files.rules = rules.load();
    } catch (const std::exception& error) {
      ADD_FAILURE() << what << ": rules.json does not load: " << error.what();
    }
    EXPECT_TRUE(log.lines().empty()) << what << ": " << log.lines().front();
    const UsageStore usage(folder, disk_);
    try {
      const UsageStore::Loaded loaded = usage.load();
      EXPECT_FALSE(loaded.setBrokenFileAside) << what << ": history.json was set aside";
      files.history = loaded.history;
    } catch (const std::exception& error) {
      ADD_FAILURE() << what << ": history.json does not load: " << error.what();
    }
    files.snapshot = TrackerSnapshotStore(folder, disk_).load();
    EXPECT_EQ(files.snapshot.has_value(), fs::exists(folder / "running.json"))
        << what << ": running.json does not load";
    return files;
  }

  LocalFileSystem disk_;
};

TEST_F(ApplicationKillTest, KilledAtRandomMomentsItLosesOnlyTheCountsSinceTheirLastSave) {
  std::uint64_t seed =
      static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  if (const char* given = std::getenv("KILL_SEED"); given && *given) seed = std::stoull(given);
  SCOPED_TRACE("seed " + std::to_string(seed) +
               " (run it again with KILL_SEED=" + std::to_string(seed) + ")");
  Dice dice(seed);
  // A failed run leaves its scenarios, logs and data folders where KILL_KEEP says.
  struct Keeper {
    const testing::Sandbox& sandbox;
    ~Keeper() {
      const char* keep = std::getenv("KILL_KEEP");
      if (keep && *keep && ::testing::Test::HasFailure()) {
        fs::copy(sandbox.path(), keep, fs::copy_options::recursive);
      }
    }
  } keeper{sandbox};

  const fs::path folder = sandbox / "data";
  const fs::path copy = sandbox / "reference";
  fs::create_directories(folder);
  fs::copy_file(PALEWICK_DEMO_RULES, folder / "rules.json");
  RecordingLog log;
  const RuleSet demoRules = RuleStore(folder, disk_, log).load();

  Desktop desktop;
  std::int64_t now = 0;
  std::optional<Files> killed;  // the files the last kill left
  int continued = 0;
  double mostLost = 0;
  double mostUnsaved = 0;
  double unsavedTotal = 0;
  int unsavedCounted = 0;
  const auto started = std::chrono::steady_clock::now();

  // The last round runs to its end: its start takes up what the last kill left.
  for (int number = 1; number <= kills + 1; ++number) {
    const bool last = number == kills + 1;
    Round round = RoundWriter(desktop, dice, now, number)
                      .write(last ? 0 : static_cast<int>(dice.between(2, 24)));
    SCOPED_TRACE("round " + std::to_string(number) + ", killed at " +
                 dateOf(round.kill).debugText() + ":\n" + round.scenario);
    const std::string name = "round" + std::to_string(number);
    sandbox.write(name + ".scenario", round.scenario);
    std::string held = round.scenario;
    for (int show = 0; show < 40; ++show) held += "show\n";
    sandbox.write(name + "-killed.scenario", held);

    Outcome outcome;
    Outcome reference;
    if (last) {
      reference = runToEnd(spawn(folder, sandbox / (name + ".scenario"), name, false), name);
      outcome = reference;
    } else {
      fs::remove_all(copy);
      fs::copy(folder, copy);
      const Process kill = spawn(folder, sandbox / (name + "-killed.scenario"), name, true);
      const Process whole = spawn(copy, sandbox / (name + ".scenario"), name + "-reference", false);
      outcome = killWhenHeld(kill, name);
      reference = runToEnd(whole, name + "-reference");
      ASSERT_TRUE(outcome.killed) << "the program ended by itself with status " << outcome.status
                                  << "\n"
                                  << outcome.output << outcome.errors;
      ASSERT_TRUE(outcome.output.starts_with(SimCompositor::textLegend()))
          << "the program wrote before the kill moment:\n"
          << outcome.output.substr(0, 2000) << outcome.errors;
    }
    ASSERT_EQ(reference.status, 0) << reference.output << reference.errors;
    for (const Outcome* run : {&outcome, &reference}) {
      for (const std::string_view problem : {"could not", "set aside", "newer version"}) {
        EXPECT_EQ(run->errors.find(problem), std::string::npos) << run->errors;
      }
    }

    const Files after = last ? Files() : load(folder, "after the kill");
    const Files whole = load(last ? folder : copy, "after the whole scenario");
    if (HasFailure()) return;
    EXPECT_EQ(whole.rules, demoRules);

    // The start took up everything the last kill left.
    if (killed) {
      const TrackerSnapshot& snapshot = *killed->snapshot;
      const bool continues =
          round.earliestBrowserAtStart && snapshot.sessionStart &&
          std::abs(*snapshot.sessionStart - dateOf(*round.earliestBrowserAtStart)) <
              GrayController::sessionTolerance;
      continued += continues ? 1 : 0;
      const std::string restored = continues ? "restored counts, including this browsing session"
                                             : "restored hour and day counts";
      EXPECT_NE(outcome.errors.find(restored), std::string::npos)
          << "expected \"" << restored << "\":\n"
          << outcome.errors;
      gainedSince(killed->history, whole.history, "kept by the next start");
      if (!last) gainedSince(killed->history, after.history, "kept by the next start");
      // The time from the last reading the kill left saved to the next start went unobserved.
      ASSERT_TRUE(killed->history.lastRun);
      EXPECT_FALSE(killed->history.lastRun->stop);
      EXPECT_NEAR(totalUnobserved(whole.history) - totalUnobserved(killed->history),
                  dateOf(round.start) - killed->history.lastRun->lastAlive, tolerance);
      ASSERT_TRUE(whole.snapshot);
      for (const auto& [key, counts] : snapshot.sites) {
        const auto found = whole.snapshot->sites.find(key);
        for (const Date open : counts.opens) {
          if (open < whole.snapshot->savedAt - trackerKeeps + 60) continue;
          const bool kept =
              found != whole.snapshot->sites.end() &&
              std::ranges::find(found->second.opens, open) != found->second.opens.end();
          EXPECT_TRUE(kept) << key << " opened at " << open.debugText() << " was lost";
        }
      }
    }
    if (last) break;

    // The kill moment as the program's clock had it: where the reference quit. A hung browser
    // holds the main thread for the script's limit (3 s), which may carry the clock past the
    // end of a step, so the program's clock may run ahead of this test's count.
    ASSERT_TRUE(whole.history.lastRun && whole.history.lastRun->stop);
    const Date killedAt = whole.history.lastRun->stop->time;
    EXPECT_GE(killedAt, dateOf(round.kill) - tolerance);

    // The kill lost only what was counted since the last save: the saved history holds every
    // reading until its last one, and a later reading adds only time after that one.
    const Date lastSaved =
        after.history.lastRun ? after.history.lastRun->lastAlive : Date::distantPast();
    const double lost = gainedSince(after.history, whole.history, "counted until the kill");
    EXPECT_LE(lost, std::max(0.0, killedAt - lastSaved) + tolerance)
        << "the last reading saved was at " << lastSaved.debugText();
    mostLost = std::max(mostLost, lost);
    const bool savedThisRun = after.snapshot && after.snapshot->savedAt >= dateOf(round.start);
    if (savedThisRun) {
      EXPECT_NEAR(totalUnobserved(after.history), totalUnobserved(whole.history), tolerance);
    }
    // And that save was recent: while a browser or the listed game ran, within the save
    // interval of the last reading. A save needs no reading of its own (the start of a pause
    // saves too), so the last reading saved may lie further back than the save. With neither
    // running no reading counts anything, and nothing needs saving, not even the start; one
    // that ran for less than the coalescing delay may have ended before the first reading.
    if (static_cast<double>(round.activeFor) > 1000 * GrayController::coalescingDelay + 50) {
      ASSERT_TRUE(savedThisRun) << "no counts were saved";
      const Date activeUntil =
          *round.activeUntil == round.kill ? killedAt : dateOf(*round.activeUntil);
      EXPECT_GE(after.snapshot->savedAt, activeUntil - unsavedAtMost)
          << "the counts were last saved at " << after.snapshot->savedAt.debugText();
      mostUnsaved = std::max(mostUnsaved, activeUntil - after.snapshot->savedAt);
      unsavedTotal += activeUntil - after.snapshot->savedAt;
      ++unsavedCounted;
    } else {
      EXPECT_LE(lost, static_cast<double>(round.activeFor) / 1000 + tolerance);
    }
    if (HasFailure()) return;

    killed = after;
    // Between the kill and the next start: now and then a browser is started again.
    now = (std::llround((killedAt - base) * 1000) / 1000 + 1) * 1000 + dice.between(1, 1200) * 1000;
    for (App* app : {&desktop.chrome, &desktop.safari}) {
      if (app->running && dice.percent(15)) app->launched = now - dice.between(10, 60) * 1000;
    }
  }

  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::cout << kills << " kills over " << secondsText(now) << " of virtual time in " << wall
            << " s: " << continued
            << " went on with the browsing session; the counts were last saved "
            << (unsavedCounted ? unsavedTotal / unsavedCounted : 0) << " s on average and at most "
            << mostUnsaved << " s before anything last ran; at most " << mostLost
            << " s of one site's day lost\n";
}

}  // namespace
}  // namespace palewick
