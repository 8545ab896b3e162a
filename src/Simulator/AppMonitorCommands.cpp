#include "Simulator/AppMonitorCommands.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "PalewickApp/AppMonitor.h"
#include "PalewickOverlay/WindowList.h"
#include "Platform/Sim/ScenarioReader.h"
#include "Platform/Sim/ScenarioRun.h"
#include "Platform/Sim/SimDesktop.h"
#include "Platform/TimestampedLog.h"

namespace palewick {

namespace {

// The monitors of the run's `app-monitor` clients, by alias; they go before the desktop.
struct AppMonitors {
  struct Entry {
    std::unique_ptr<TimestampedLog> log;
    std::unique_ptr<AppMonitor> monitor;
  };
  std::map<std::string, Entry> byAlias;

  AppMonitor& operator[](const std::string& alias) { return *byAlias.at(alias).monitor; }
};

std::string describe(const RunningApp& app) {
  if (!app) return "none";
  return app->localizedName().value_or(app->bundleIdentifier().value_or("?")) + " (pid " +
         std::to_string(app->processIdentifier()) + ")";
}

}  // namespace

void addAppMonitorCommands(ScenarioCommands& commands) {
  commands.add(
      "app-monitor", "C [pid P] [app ID]... [site HOST]...",
      [](ScenarioReader& in) -> ScenarioAction {
        const std::string alias = in.newAlias("client");
        std::optional<std::int32_t> pid;
        std::vector<std::pair<bool, std::string>> listed;  // app?, identifier or host
        while (!in.atEnd()) {
          const std::string option = in.choice({"pid", "app", "site"});
          if (option == "pid") {
            pid = static_cast<std::int32_t>(in.integer("a process id"));
          } else {
            listed.emplace_back(option == "app",
                                in.word(option == "app" ? "a bundle identifier" : "a host"));
          }
        }
        return [=](ScenarioRun& run) {
          SimClient::Options options;
          options.pid = pid;
          auto& client = run.desktop().addClient(options);
          run.bind(alias, client.id());
          auto& services = client.services();
          RuleSet rules = RuleSet::fresh();
          for (const auto& [isApp, what] : listed) {
            if (isApp) {
              rules.addApp(what, what);
            } else {
              rules.addSite(what);
            }
          }
          AppMonitors::Entry entry;
          entry.log =
              std::make_unique<TimestampedLog>(services.log, services.clock, services.calendar);
          entry.monitor = std::make_unique<AppMonitor>(services);
          entry.monitor->setRules(std::move(rules));
          entry.monitor->setOnChange(
              [log = entry.log.get()](const std::string& text) { log->line(text); });
          AppMonitor& monitor = *entry.monitor;
          run.state<AppMonitors>().byAlias[alias] = std::move(entry);
          monitor.start();
        };
      });
  commands.add("expect app-key", "C A \"KEY\"|none", [](ScenarioReader& in) -> ScenarioAction {
    const std::string client = in.alias("client");
    const std::string app = in.alias("app");
    std::optional<std::string> expected;
    if (!in.accept("none")) expected = in.text("a rule key in quotes or `none`");
    return [=](ScenarioRun& run) {
      const auto process = run.desktop().workspace().process(static_cast<std::int32_t>(run[app]));
      if (!process) {
        run.fail("the app is not listed");
        return;
      }
      const auto key = run.state<AppMonitors>()[client].key(*process);
      if (key != expected) run.fail(key ? "\"" + *key + "\"" : "none");
    };
  });
  commands.add(
      "expect last-used", "C A|none [non-browser]", [](ScenarioReader& in) -> ScenarioAction {
        const std::string client = in.alias("client");
        std::optional<std::string> app;
        if (!in.accept("none")) app = in.alias("app");
        const bool nonBrowser = in.accept("non-browser");
        return [=](ScenarioRun& run) {
          AppMonitor& monitor = run.state<AppMonitors>()[client];
          const RunningApp& used = nonBrowser ? monitor.lastUsedNonBrowser() : monitor.lastUsed();
          const bool ok = app ? used && used->processIdentifier() == run[*app] : used == nullptr;
          if (!ok) run.fail(describe(used));
        };
      });
  commands.add("expect listed-apps", "C N", [](ScenarioReader& in) -> ScenarioAction {
    const std::string client = in.alias("client");
    const auto expected = in.integer("a number of running listed apps");
    return [=](ScenarioRun& run) {
      const auto running = run.state<AppMonitors>()[client].running();
      if (static_cast<std::int64_t>(running.size()) != expected) {
        std::string seen = std::to_string(running.size()) + " running";
        for (const auto& [pid, listed] : running) {
          seen += "\n    pid " + std::to_string(pid) + " " + listed.bundleID + " as " + listed.key;
        }
        run.fail(seen);
      }
    };
  });
  commands.add("expect app-windows", "C W...|none", [](ScenarioReader& in) -> ScenarioAction {
    const std::string client = in.alias("client");
    std::vector<std::string> windows;
    if (!in.accept("none")) {
      windows.push_back(in.alias("window"));
      while (!in.atEnd()) windows.push_back(in.alias("window"));
    }
    return [=](ScenarioRun& run) {
      const auto stack = WindowList::stack(run.desktop().windowServer());
      const auto found = run.state<AppMonitors>()[client].windows(stack);
      bool ok = found.size() == windows.size();
      for (std::size_t index = 0; ok && index < found.size(); ++index) {
        ok = found[index].key.window == run[windows[index]];
      }
      if (ok) return;
      std::string seen = std::to_string(found.size()) + " windows";
      for (const auto& window : found) {
        seen += "\n    " + window.key.description() + " as " + window.host.value_or("?");
        if (const auto& frame = window.screenWindow) {
          seen += " at " + std::to_string(static_cast<long long>(frame->frame.origin.x)) + "," +
                  std::to_string(static_cast<long long>(frame->frame.origin.y)) + " size " +
                  std::to_string(static_cast<long long>(frame->frame.size.width)) + "x" +
                  std::to_string(static_cast<long long>(frame->frame.size.height));
        }
      }
      run.fail(seen);
    };
  });
}

}  // namespace palewick
