// The browser monitor on the simulated desktop, driven by scenarios: a test extension adds
// `monitor C` (a client whose monitor starts at once and logs every change text and callback)
// and `read C` (one probing pass, then the status and the windows in order, logged).

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "PalewickApp/BrowserMonitor.h"
#include "Platform/Sim/ScenarioProgram.h"

namespace palewick {
namespace {

struct Monitors {
  std::map<ClientId, std::unique_ptr<BrowserMonitor>> byClient;
};

std::string describe(const BrowserMonitor& monitor) {
  const auto status = monitor.status();
  std::string text = status.kind == BrowserMonitor::Status::Kind::running     ? "running"
                     : status.kind == BrowserMonitor::Status::Kind::noBrowser ? "no browser"
                                                                              : "not allowed";
  if (status.browser) text += " (" + status.browser->name + ")";
  text += "; windows:";
  if (monitor.windows().empty()) text += " none";
  for (const auto& window : monitor.windows()) {
    text += " " + window.key.description() + " " + window.host.value_or("-");
  }
  return text + (monitor.sessionStart() ? "; in a session" : "");
}

void addMonitorCommands(ScenarioCommands& commands) {
  commands.add("monitor", "C", [](ScenarioReader& in) -> ScenarioAction {
    const std::string alias = in.newAlias("client");
    return [=](ScenarioRun& run) {
      SimClient::Options options;
      options.name = alias;
      auto& client = run.desktop().addClient(options);
      run.bind(alias, client.id());
      auto& services = client.services();
      auto monitor = std::make_unique<BrowserMonitor>(services);
      Log& log = services.log;
      monitor->onChange = [&log](const std::string& text) { log.line(text); };
      monitor->onBrowserQuit = [&log](const Browser& browser) { log.line(browser.name + " quit"); };
      monitor->onSessionEnd = [&log] { log.line("the browsing session ended"); };
      monitor->start();
      run.state<Monitors>().byClient[client.id()] = std::move(monitor);
    };
  });
  commands.add("read", "C", [](ScenarioReader& in) -> ScenarioAction {
    const std::string alias = in.alias("client");
    return [=](ScenarioRun& run) {
      const auto id = static_cast<ClientId>(run[alias]);
      auto& monitor = *run.state<Monitors>().byClient.at(id);
      monitor.read();
      run.desktop().client(id)->services().log.line(describe(monitor));
    };
  });
}

int run(const std::string& scenario, std::string& out) {
  std::istringstream input(scenario);
  std::ostringstream output, errors;
  const int status = runScenarioProgram({"-"}, input, output, errors, addMonitorCommands);
  out = output.str() + errors.str();
  return status;
}

constexpr const char* world = R"(start 2025-03-10 09:00:00 Europe/Berlin uptime 2h
screen 0 0 1512 982
install com.google.Chrome "Google Chrome"; install com.apple.Safari "Safari"
launch com.google.Chrome as chrome launched -600s
automation chrome allowed
window chrome w1 at 100,80 size 1200x800 tab https://www.youtube.com/watch?v=a id 42
)";

TEST(BrowserMonitorScenarioTest, TrustGrantedBetweenTwoReadingsStartsObservingAtTheNextOne) {
  std::string out;
  EXPECT_EQ(run(std::string(world) + R"(
monitor pw
expect log from pw "Google Chrome is open"
read pw
expect log from pw "running; windows: com.google.Chrome#42 www.youtube.com; in a session"
tab w1 https://news.example/
expect no-log from pw "reported"
accessibility trusted
tab w1 https://mail.example/
expect no-log from pw "reported"
read pw
expect ax chrome observers 1
tab w1 https://docs.example/
expect log from pw exactly "Google Chrome reported AXTitleChanged" count 1
read pw
expect log from pw "running; windows: com.google.Chrome#42 docs.example; in a session"
)",
                out),
            0)
      << out;
}

TEST(BrowserMonitorScenarioTest, AQuitAndARelaunchWithinASecondIsNoQuitAndTheNewProcessIsHeard) {
  std::string out;
  EXPECT_EQ(run(std::string(world) + R"(
accessibility trusted
monitor pw
quit chrome
advance 500ms
launch com.google.Chrome as chrome2
advance 2s
expect no-log from pw "quit"
read pw
expect log from pw "running; windows: none; in a session"
window chrome2 w2 at 100,80 size 800x600 tab https://example.com/
expect log from pw "Google Chrome reported AXWindowCreated"
read pw
expect log from pw "running; windows: com.google.Chrome#101 example.com; in a session"
)",
                out),
            0)
      << out;
}

TEST(BrowserMonitorScenarioTest, APermissionRevokedBetweenTheCheckAndTheRunEmptiesTheReading) {
  std::string out;
  EXPECT_EQ(run(std::string(world) + R"(
monitor pw
read pw
automation chrome denied
read pw
expect log from pw "not allowed (Google Chrome); windows: none; in a session"
expect script-runs chrome 2
read pw
expect script-runs chrome 2
automation chrome allowed
read pw
expect log from pw "running; windows: com.google.Chrome#42 www.youtube.com; in a session" count 2
)",
                out),
            0)
      << out;
}

TEST(BrowserMonitorScenarioTest, TheLastBrowserQuittingEndsTheBrowsingSession) {
  std::string out;
  EXPECT_EQ(run(std::string(world) + R"(
launch com.apple.Safari as safari launched -60s
automation safari allowed
monitor pw
expect log-order from pw "Google Chrome is open" "Safari is open"
quit chrome
advance 1s
expect log from pw "Google Chrome quit"
expect no-log from pw "the browsing session ended"
quit safari lag 1.5s
advance 1s
expect log-order from pw "Safari quit" "the browsing session ended"
read pw
expect log from pw exactly "no browser; windows: none"
)",
                out),
            0)
      << out;
}

}  // namespace
}  // namespace palewick
