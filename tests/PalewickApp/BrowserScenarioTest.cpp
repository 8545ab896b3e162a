// The browser commands of the scenario language, driven end to end: a test extension adds
// `probe C A` (the client probes the browser A and logs the reading, keeping its pairings for
// the next probe) and `ask-automation C A [ask]` (the client asks for the permission and logs
// the answer).

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "PalewickApp/BrowserCatalog.h"
#include "PalewickApp/BrowserProbe.h"
#include "Platform/Sim/ScenarioProgram.h"

namespace palewick {
namespace {

struct Probes {
  struct OfClient {
    std::unique_ptr<BrowserProbe> probe;
    BrowserProbe::Previous previous;
  };
  std::map<ClientId, OfClient> byClient;
};

std::string describe(const Browser& browser, const BrowserReading& reading) {
  switch (reading.kind) {
    case BrowserReading::Kind::notAllowed:
      return browser.name + ": not allowed";
    case BrowserReading::Kind::noAnswer:
      return browser.name + ": no answer";
    case BrowserReading::Kind::windows:
      break;
  }
  std::string text = browser.name + ": " + std::to_string(reading.list.size()) + " windows";
  for (const ProbedWindow& window : reading.list) {
    text += (&window == &reading.list.front() ? ": " : ", ") + std::to_string(window.key.window) +
            " " + window.host.value_or("-") + (window.screenWindow ? " paired" : " unpaired");
  }
  return text;
}

void addProbeCommands(ScenarioCommands& commands) {
  commands.add("probe", "C A", [](ScenarioReader& in) -> ScenarioAction {
    const std::string client = in.alias("client");
    const std::string app = in.alias("app");
    return [=](ScenarioRun& run) {
      auto* copy = run.desktop().client(static_cast<ClientId>(run[client]));
      const auto process = run.desktop().workspace().process(static_cast<std::int32_t>(run[app]));
      const auto browser = BrowserCatalog::browser(process->bundleIdentifier().value_or(""));
      if (!copy || !browser) throw std::invalid_argument("no such client or browser");
      auto& mine = run.state<Probes>().byClient[copy->id()];
      if (!mine.probe) {
        const PlatformServices& services = copy->services();
        mine.probe = std::make_unique<BrowserProbe>(services.appleEvents, services.environment,
                                                    services.windowServer);
      }
      const BrowserReading reading = mine.probe->read(*browser, *process, mine.previous);
      for (const ProbedWindow& window : reading.list) {
        if (window.screenWindow) mine.previous[window.key] = window.screenWindow->number;
      }
      copy->services().log.line(describe(*browser, reading));
    };
  });
  commands.add("ask-automation", "C A [ask]", [](ScenarioReader& in) -> ScenarioAction {
    const std::string client = in.alias("client");
    const std::string app = in.alias("app");
    const bool ask = in.accept("ask");
    return [=](ScenarioRun& run) {
      auto* copy = run.desktop().client(static_cast<ClientId>(run[client]));
      const auto process = run.desktop().workspace().process(static_cast<std::int32_t>(run[app]));
      const std::int32_t status = copy->services().appleEvents.determinePermissionToAutomate(
          process->bundleIdentifier().value_or(""), AppleEvents::typeWildCard,
          AppleEvents::typeWildCard, ask);
      copy->services().log.line("automation status " + std::to_string(status));
    };
  });
}

int run(const std::string& scenario, std::string& out) {
  std::istringstream input(scenario);
  std::ostringstream output, errors;
  const int status = runScenarioProgram({"-"}, input, output, errors, addProbeCommands);
  out = output.str() + errors.str();
  return status;
}

constexpr const char* world = R"(start 2025-03-10 09:00:00 Europe/Berlin uptime 2h
screen 0 0 1512 982
install com.google.Chrome "Google Chrome"
launch com.google.Chrome as chrome
observer pw
window chrome w1 at 100,80 size 1200x800 tab https://www.youtube.com/watch?v=a id 42
window chrome w2 at 300,200 size 600x400 tab https://news.example/ id 43
)";

TEST(BrowserScenarioTest, PermissionsAndThePromptChangeWhatTheProbeGets) {
  std::string out;
  EXPECT_EQ(run(std::string(world) + R"(
probe pw chrome
expect log "Google Chrome: not allowed"
ask-automation pw chrome
expect log "automation status -1744"
ask-automation pw chrome ask
answer-prompt chrome allow
ask-automation pw chrome
expect log "automation status 0"
probe pw chrome
expect log "Google Chrome: 2 windows: 43 news.example paired, 42 www.youtube.com paired"
automation chrome denied
probe pw chrome
expect log "Google Chrome: not allowed" count 2
expect script-runs chrome 3
expect compilations chrome 1
)",
                out),
            0)
      << out;
}

TEST(BrowserScenarioTest, BehavioursAndFaultsReachTheProbe) {
  std::string out;
  EXPECT_EQ(run(std::string(world) + R"(
automation chrome allowed
probe pw chrome
fault w2 offset 3
fault w1 url missing
probe pw chrome
expect log "Google Chrome: 2 windows: 43 news.example paired, 42 - paired"
fault w2 none
fault w1 items 7
probe pw chrome
expect log "Google Chrome: 1 windows: 43 news.example paired"
fault w1 unreadable
fault w2 id big
probe pw chrome
expect log "Google Chrome: 1 windows: 0 news.example paired"
fault w1 none
fault w2 none
hang chrome
probe pw chrome
expect uptime 02:00:03
expect log "Google Chrome: no answer"
browser chrome responsive
advance 29s
probe pw chrome
expect log "Google Chrome: no answer" count 2
advance 1s
probe pw chrome
expect log "Google Chrome: 2 windows: 43 news.example paired, 42 www.youtube.com paired" count 2
browser chrome fail -1728
probe pw chrome
expect log "Google Chrome: no answer" count 3
expect script-runs chrome 7
expect compilations chrome 1
)",
                out),
            0)
      << out;
}

}  // namespace
}  // namespace palewick
