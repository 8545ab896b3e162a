// The scenario commands of the simulated browsers: their behaviour, per-window faults,
// automation permissions and the prompt, and the checks of how often scripts were compiled and
// run.

#include <stdexcept>

#include "Platform/Sim/ScenarioCommands.h"
#include "Platform/Sim/SimBrowsers.h"

namespace palewick {

namespace {

SimBrowsers& browsersOf(ScenarioRun& run) {
  auto* browsers = run.desktop().find<SimBrowsers>();
  if (browsers == nullptr) throw std::invalid_argument("the desktop has no browsers");
  return *browsers;
}

std::string bundleIDOf(ScenarioRun& run, const std::string& alias) {
  const auto process = run.desktop().workspace().process(static_cast<std::int32_t>(run[alias]));
  if (!process || !process->bundleIdentifier()) {
    throw std::invalid_argument(alias + " has no bundle identifier");
  }
  return *process->bundleIdentifier();
}

using Behaviour = SimBrowsers::Behaviour;
using Fault = SimBrowsers::WindowFault;
using Permission = SimBrowsers::Permission;

void addBehaviourCommands(ScenarioCommands& commands) {
  commands.add("browser", "A responsive|slow DURATION|hung|fail N|fail none|no-script|no-compile",
               [](ScenarioReader& in) -> ScenarioAction {
                 const std::string app = in.alias("app");
                 const std::string mode =
                     in.choice({"responsive", "slow", "hung", "fail", "no-script", "no-compile"});
                 Behaviour behaviour;
                 if (mode == "slow") {
                   behaviour = SimBrowsers::slow(in.duration("a delay such as 1.5s"));
                 } else if (mode == "hung") {
                   behaviour = SimBrowsers::hung();
                 } else if (mode == "fail") {
                   behaviour = SimBrowsers::failing(
                       in.accept("none") ? std::nullopt
                                         : std::optional(in.integer("an error number or none")));
                 } else if (mode == "no-script") {
                   behaviour = SimBrowsers::noScript();
                 } else if (mode == "no-compile") {
                   behaviour = SimBrowsers::noCompile();
                 }
                 return [=](ScenarioRun& run) {
                   browsersOf(run).setBehaviour(bundleIDOf(run, app), behaviour);
                 };
               });
  commands.add("hang", "A", [](ScenarioReader& in) -> ScenarioAction {
    const std::string app = in.alias("app");
    return [=](ScenarioRun& run) {
      browsersOf(run).setBehaviour(bundleIDOf(run, app), SimBrowsers::hung());
    };
  });
  commands.add(
      "fault", "W unreadable|timeout|items N|id text|id big|url missing|offset POINTS|none",
      [](ScenarioReader& in) -> ScenarioAction {
        const std::string window = in.alias("window");
        const std::string kind =
            in.choice({"unreadable", "timeout", "items", "id", "url", "offset", "none"});
        std::optional<Fault> fault;
        if (kind == "unreadable") fault = Fault{.kind = Fault::Kind::unreadable};
        if (kind == "timeout") fault = Fault{.kind = Fault::Kind::timeout};
        if (kind == "items") {
          fault = Fault{.kind = Fault::Kind::items, .items = in.integer("a number of items")};
        }
        if (kind == "id") {
          fault = Fault{.kind = in.choice({"text", "big"}) == "text" ? Fault::Kind::idText
                                                                     : Fault::Kind::idBig};
        }
        if (kind == "url") {
          in.keyword("missing");
          fault = Fault{.kind = Fault::Kind::urlMissing};
        }
        if (kind == "offset") {
          fault = Fault{.kind = Fault::Kind::offset, .offset = in.number("a number of points")};
        }
        return [=](ScenarioRun& run) {
          const auto number = static_cast<SimBrowsers::WindowNumber>(run[window]);
          if (fault) {
            browsersOf(run).setWindowFault(number, *fault);
          } else {
            browsersOf(run).clearWindowFaults(number);
          }
        };
      });
}

void addPermissionCommands(ScenarioCommands& commands) {
  commands.add("automation", "A allowed|denied|not-asked",
               [](ScenarioReader& in) -> ScenarioAction {
                 const std::string app = in.alias("app");
                 const std::string state = in.choice({"allowed", "denied", "not-asked"});
                 const Permission permission = state == "allowed"  ? Permission::allowed
                                               : state == "denied" ? Permission::denied
                                                                   : Permission::notAsked;
                 return [=](ScenarioRun& run) {
                   browsersOf(run).setPermission(bundleIDOf(run, app), permission);
                 };
               });
  commands.add("answer-prompt", "A allow|deny", [](ScenarioReader& in) -> ScenarioAction {
    const std::string app = in.alias("app");
    const bool allow = in.choice({"allow", "deny"}) == "allow";
    return [=](ScenarioRun& run) { browsersOf(run).answerPrompt(bundleIDOf(run, app), allow); };
  });
}

void addCountChecks(ScenarioCommands& commands) {
  const auto count = [&commands](const char* name, const char* noun,
                                 std::int64_t (SimBrowsers::*counter)(std::string_view) const) {
    commands.add(name, "A N", [=](ScenarioReader& in) -> ScenarioAction {
      const std::string app = in.alias("app");
      const std::int64_t expected = in.integer("a count");
      return [=](ScenarioRun& run) {
        const std::int64_t seen = (browsersOf(run).*counter)(bundleIDOf(run, app));
        if (seen != expected) run.fail(std::to_string(seen) + " " + noun);
      };
    });
  };
  count("expect script-runs", "script runs", &SimBrowsers::scriptRuns);
  count("expect compilations", "compilations", &SimBrowsers::compilations);
}

}  // namespace

void addBrowserCommands(ScenarioCommands& commands) {
  addBehaviourCommands(commands);
  addPermissionCommands(commands);
  addCountChecks(commands);
}

}  // namespace palewick
