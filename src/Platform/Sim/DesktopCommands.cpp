// The scenario commands of the simulated desktop: time, clock and zone, apps, session, files,
// test clients and the captions that narrate a scenario.

#include <memory>
#include <sstream>
#include <stdexcept>

#include "Platform/Sim/ScenarioCommands.h"
#include "Platform/TimestampedLog.h"

namespace palewick {

namespace {

std::int32_t pidOf(ScenarioRun& run, const std::string& alias) {
  return static_cast<std::int32_t>(run[alias]);
}

Date placed(ScenarioRun& run, const LocalDateTime& local) {
  const auto date = local.in(run.desktop().clocks().current());
  if (!date) throw std::invalid_argument("the calendar cannot place that date");
  return *date;
}

// Test clients: each writes a time-stamped line for every notification it gets and, when asked,
// for the ticks of a repeating timer.
struct ObserverClients {
  struct Observer {
    std::unique_ptr<TimestampedLog> log;
    std::vector<ObserverToken> tokens;
    std::unique_ptr<Timer> timer;
  };
  std::vector<std::unique_ptr<Observer>> observers;
};

constexpr std::string_view workspaceNames[] = {
    NotificationName::didLaunchApplication,   NotificationName::didTerminateApplication,
    NotificationName::didActivateApplication, NotificationName::didHideApplication,
    NotificationName::didUnhideApplication,   NotificationName::activeSpaceDidChange,
    NotificationName::screensDidSleep,        NotificationName::screensDidWake,
    NotificationName::sessionDidResignActive, NotificationName::sessionDidBecomeActive,
    NotificationName::willPowerOff,
};
constexpr std::string_view distributedNames[] = {NotificationName::screenIsLocked,
                                                 NotificationName::screenIsUnlocked};

void addTimeCommands(ScenarioCommands& commands) {
  commands.add("start", "DATE TIME ZONE [uptime DURATION] [boot-unavailable]",
               [](ScenarioReader& in) -> ScenarioAction {
                 const ScenarioToken* at = in.peek();
                 if (in.index() != 0) in.failAt(at, "`start` only as the first command");
                 const LocalDateTime local = in.dateTime();
                 const std::string zone = in.timeZone();
                 double uptime = 0;
                 bool bootUnavailable = false;
                 while (!in.atEnd()) {
                   const std::string option = in.choice({"uptime", "boot-unavailable"});
                   if (option == "uptime") uptime = in.duration("an uptime such as 2h");
                   if (option == "boot-unavailable") bootUnavailable = true;
                 }
                 return [=](ScenarioRun& run) {
                   const auto wall = local.in(Calendar::make(zone, "en_US_POSIX", ""));
                   if (!wall) throw std::invalid_argument("the calendar cannot place that date");
                   run.desktop().start(*wall, uptime, zone);
                   run.desktop().clocks().setBootTimeAvailable(!bootUnavailable);
                 };
               });
  commands.add("advance", "DURATION", [](ScenarioReader& in) -> ScenarioAction {
    const double seconds = in.duration("a duration such as 90s, 5m or 01:30:00");
    return [=](ScenarioRun& run) { run.desktop().advance(seconds); };
  });
  commands.add("advance-to", "HH:MM[:SS]", [](ScenarioReader& in) -> ScenarioAction {
    const LocalDateTime time = in.timeOfDay();
    return [=](ScenarioRun& run) {
      auto& clocks = run.desktop().clocks();
      const Calendar calendar = clocks.current();
      const auto parts = calendar.components(clocks.now());
      LocalDateTime today = time;
      if (parts) {
        today.year = parts->year;
        today.month = parts->month;
        today.day = parts->day;
      }
      const Date target = placed(run, today);
      if (target < clocks.now()) throw std::invalid_argument("that time has passed today");
      run.desktop().advance(target - clocks.now());
    };
  });
  commands.add("settle", "", [](ScenarioReader&) -> ScenarioAction {
    return [](ScenarioRun& run) { run.desktop().settle(); };
  });
  commands.add(
      "set-clock", "DATE TIME | +DURATION | -DURATION", [](ScenarioReader& in) -> ScenarioAction {
        const auto* next = in.peek();
        if (next && !next->quoted && !next->text.empty() &&
            (next->text[0] == '+' || next->text[0] == '-')) {
          const double by = in.duration("a duration such as +1h", true);
          return
              [=](ScenarioRun& run) { run.desktop().setClock(run.desktop().clocks().now() + by); };
        }
        const LocalDateTime local = in.dateTime();
        return [=](ScenarioRun& run) { run.desktop().setClock(placed(run, local)); };
      });
  commands.add("zone", "ZONE", [](ScenarioReader& in) -> ScenarioAction {
    const std::string zone = in.timeZone();
    return [=](ScenarioRun& run) { run.desktop().setTimeZone(zone); };
  });
  commands.add("system-sleep", "DURATION", [](ScenarioReader& in) -> ScenarioAction {
    const double seconds = in.duration("a duration such as 8h");
    return [=](ScenarioRun& run) { run.desktop().systemSleep(seconds); };
  });
}

void addAppCommands(ScenarioCommands& commands) {
  commands.add("install", "ID \"NAME\" [at PATH]", [](ScenarioReader& in) -> ScenarioAction {
    const std::string id = in.word("a bundle identifier");
    const std::string name = in.text("the app's name in quotes");
    std::optional<std::string> at;
    if (in.accept("at")) at = in.word("a bundle location");
    return [=](ScenarioRun& run) { run.desktop().install(id, name, at); };
  });
  commands.add(
      "launch",
      "ID as A [pid P] [launched -DURATION|none] [policy regular|accessory|prohibited] "
      "[name \"N\"|no-name] [at PATH|no-location] [no-bundle-id] [background] [listed-first]",
      [](ScenarioReader& in) -> ScenarioAction {
        SimDesktop::Launch launch;
        launch.bundleIdentifier = in.word("a bundle identifier");
        in.keyword("as");
        const std::string alias = in.newAlias("app");
        bool noName = false, noLocation = false;
        while (!in.atEnd()) {
          const std::string option =
              in.choice({"pid", "launched", "policy", "name", "no-name", "at", "no-location",
                         "no-bundle-id", "background", "listed-first"});
          if (option == "pid") {
            launch.pid = static_cast<std::int32_t>(in.integer("a process id"));
          } else if (option == "launched") {
            if (in.accept("none")) {
              launch.launchedSecondsAgo = std::nullopt;
            } else {
              launch.launchedSecondsAgo = -in.duration("`none` or a time such as -600s", true);
            }
          } else if (option == "policy") {
            const std::string policy = in.choice({"regular", "accessory", "prohibited"});
            launch.policy = policy == "regular"     ? ActivationPolicy::regular
                            : policy == "accessory" ? ActivationPolicy::accessory
                                                    : ActivationPolicy::prohibited;
          } else if (option == "name") {
            launch.name = in.text("the app's name in quotes");
          } else if (option == "no-name") {
            noName = true;
          } else if (option == "at") {
            launch.bundleURL = in.word("a bundle location");
          } else if (option == "no-location") {
            noLocation = true;
          } else if (option == "no-bundle-id") {
            launch.bundleIdentifier.reset();
          } else if (option == "background") {
            launch.background = true;
          } else {
            launch.listFirst = true;
          }
        }
        launch.withoutName = noName;
        launch.withoutLocation = noLocation;
        return [=](ScenarioRun& run) {
          const auto process = run.desktop().launch(launch);
          run.bind(alias, process->processIdentifier());
        };
      });
  const auto onApp = [&commands](const char* name, void (SimDesktop::*action)(std::int32_t)) {
    commands.add(name, "A", [action](ScenarioReader& in) -> ScenarioAction {
      const std::string alias = in.alias("app");
      return [=](ScenarioRun& run) { (run.desktop().*action)(pidOf(run, alias)); };
    });
  };
  onApp("activate", &SimDesktop::activate);
  onApp("hide", &SimDesktop::hide);
  onApp("unhide", &SimDesktop::unhide);
  commands.add("quit", "A [lag DURATION] [crash|linger]", [](ScenarioReader& in) -> ScenarioAction {
    const std::string alias = in.alias("app");
    double lag = SimDesktop::defaultListingLag;
    if (in.accept("lag")) lag = in.duration("a listing lag such as 1.5s");
    auto windows = SimDesktop::QuitWindows::close;
    if (in.accept("crash")) {
      windows = SimDesktop::QuitWindows::vanish;
    } else if (in.accept("linger")) {
      windows = SimDesktop::QuitWindows::linger;
    }
    return [=](ScenarioRun& run) { run.desktop().quit(pidOf(run, alias), lag, windows); };
  });
}

void addSessionCommands(ScenarioCommands& commands) {
  commands.add("displays", "sleep|wake", [](ScenarioReader& in) -> ScenarioAction {
    const bool sleep = in.choice({"sleep", "wake"}) == "sleep";
    return [=](ScenarioRun& run) {
      sleep ? run.desktop().displaysSleep() : run.desktop().displaysWake();
    };
  });
  commands.add("lock", "", [](ScenarioReader&) -> ScenarioAction {
    return [](ScenarioRun& run) { run.desktop().lockScreen(); };
  });
  commands.add("unlock", "", [](ScenarioReader&) -> ScenarioAction {
    return [](ScenarioRun& run) { run.desktop().unlockScreen(); };
  });
  commands.add("switch-user", "away|back", [](ScenarioReader& in) -> ScenarioAction {
    const bool away = in.choice({"away", "back"}) == "away";
    return [=](ScenarioRun& run) {
      away ? run.desktop().switchSessionAway() : run.desktop().switchSessionBack();
    };
  });
  commands.add("power-off", "", [](ScenarioReader&) -> ScenarioAction {
    return [](ScenarioRun& run) { run.desktop().powerOff(); };
  });
  commands.add(
      "notify", "NAME [app A|no-app] [distributed]", [](ScenarioReader& in) -> ScenarioAction {
        const std::string name = in.word("a notification name");
        std::optional<std::string> app;
        bool distributed = false;
        while (!in.atEnd()) {
          const std::string option = in.choice({"app", "no-app", "distributed"});
          if (option == "app") app = in.alias("app");
          if (option == "distributed") distributed = true;
        }
        return [=](ScenarioRun& run) {
          auto& desktop = run.desktop();
          RunningApp application;
          if (app) application = desktop.workspace().process(pidOf(run, *app));
          auto& center =
              distributed ? desktop.distributedNotifications() : desktop.workspaceNotifications();
          center.post({name, application});
        };
      });
}

void addFileCommands(ScenarioCommands& commands) {
  commands.add("files put", "PATH @FIXTURE|\"TEXT\"", [](ScenarioReader& in) -> ScenarioAction {
    const std::filesystem::path path = in.word("an absolute path");
    const auto* next = in.peek();
    const std::string bytes = next && next->quoted ? in.text("a text") : in.fixture();
    return [=](ScenarioRun& run) {
      auto& files = run.desktop().files();
      files.createFolder(path.parent_path());
      files.writeFileAtomically(path, bytes);
      run.state<ScenarioFiles>().put[path] = bytes;
    };
  });
  commands.add("files remove", "PATH", [](ScenarioReader& in) -> ScenarioAction {
    const std::filesystem::path path = in.word("an absolute path");
    return [=](ScenarioRun& run) { run.desktop().files().removeFile(path); };
  });
}

void addClientCommands(ScenarioCommands& commands) {
  commands.add("observer", "A [pid P] [tick DURATION]", [](ScenarioReader& in) -> ScenarioAction {
    const std::string alias = in.newAlias("client");
    std::optional<std::int32_t> pid;
    std::optional<double> tick;
    while (!in.atEnd()) {
      const std::string option = in.choice({"pid", "tick"});
      if (option == "pid") pid = static_cast<std::int32_t>(in.integer("a process id"));
      if (option == "tick") tick = in.duration("a tick interval such as 5s");
    }
    return [=](ScenarioRun& run) {
      SimClient::Options options;
      options.pid = pid;
      options.name = alias;
      options.bundleIdentifier = std::nullopt;
      auto& client = run.desktop().addClient(options);
      run.bind(alias, client.id());
      auto& services = client.services();
      auto observer = std::make_unique<ObserverClients::Observer>();
      observer->log =
          std::make_unique<TimestampedLog>(services.log, services.clock, services.calendar);
      Log& log = *observer->log;
      const auto record = [&log](const Notification& notification) {
        std::string line = "received " + notification.name;
        if (const auto& app = notification.application) {
          line += " " + app->localizedName().value_or(app->bundleIdentifier().value_or("?"));
          if (app->isTerminated()) line += " (terminated)";
        }
        log.line(line);
      };
      for (const auto name : workspaceNames) {
        observer->tokens.push_back(services.workspaceNotifications.addObserver(name, record));
      }
      for (const auto name : distributedNames) {
        observer->tokens.push_back(services.distributedNotifications.addObserver(name, record));
      }
      if (tick)
        observer->timer = services.runLoop.scheduleRepeating(*tick, [&log] { log.line("tick"); });
      run.state<ObserverClients>().observers.push_back(std::move(observer));
    };
  });
}

}  // namespace

// A caption says what is happening from now on, until the next one or `caption none`.
void addCaptionCommand(ScenarioCommands& commands) {
  commands.add("caption", "\"TEXT\" | none", [](ScenarioReader& in) -> ScenarioAction {
    std::string text;
    if (!in.accept("none")) {
      const ScenarioToken* at = in.peek();
      text = in.text("a caption in quotes, or `none`");
      if (text.empty()) {
        throw ScenarioError(in.file().string(), in.line(), at->column,
                            "a caption that is not empty", "\"\"");
      }
    }
    return [=](ScenarioRun& run) { run.setCaption(text); };
  });
}

void addDesktopCommands(ScenarioCommands& commands) {
  addCaptionCommand(commands);
  addTimeCommands(commands);
  addAppCommands(commands);
  addSessionCommands(commands);
  addFileCommands(commands);
  addClientCommands(commands);
}

}  // namespace palewick
