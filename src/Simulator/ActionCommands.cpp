#include "Simulator/ActionCommands.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "PalewickApp/GrayController.h"
#include "PalewickApp/GrayControllerInspection.h"
#include "Platform/Sim/ScenarioReader.h"
#include "Platform/Sim/ScenarioRun.h"
#include "Platform/Sim/SimDesktop.h"
#include "Simulator/ControllerCommands.h"

namespace palewick {

namespace {

// What the actions remember between commands: every rule they met, by its key, so that an
// action on a rule removed meanwhile goes through with the rule as the menu last showed it; and
// the controller's count of rule-change announcements when it first met these commands.
struct ActionState {
  std::map<std::string, SiteRule> seen;
  const GrayController* controller = nullptr;
  std::uint64_t announcedBefore = 0;
};

// Counting starts when a controller first meets these commands (a controller started again
// counts from nothing).
ActionState& actions(ScenarioRun& run, GrayController& controller) {
  auto& state = run.state<ActionState>();
  if (state.controller != &controller) {
    state.controller = &controller;
    state.announcedBefore = GrayControllerInspection(controller).rulesChangesAnnounced();
  }
  return state;
}

// A rule's key as a scenario names it: its host, or an app's bundle identifier.
bool names(const SiteRule& rule, const std::string& key) {
  return rule.host == key || rule.bundleID() == key;
}

const SiteRule* find(const RuleSet& rules, const std::string& key) {
  for (const auto& rule : rules.sites) {
    if (names(rule, key)) return &rule;
  }
  return nullptr;
}

// The rule in force for `key`, else the one last seen under it.
std::optional<SiteRule> rule(ScenarioRun& run, GrayController& controller, const std::string& key) {
  auto& state = actions(run, controller);
  if (const SiteRule* found = find(controller.rules(), key)) {
    state.seen[key] = *found;
    return *found;
  }
  if (const auto seen = state.seen.find(key); seen != state.seen.end()) return seen->second;
  run.fail("no rule for " + key + " was ever listed");
  return std::nullopt;
}

std::string hostOrText(ScenarioReader& in) {
  const ScenarioToken* next = in.peek();
  return next && next->quoted ? in.text("a host in quotes") : in.word("a host");
}

void adding(ScenarioRun& run, GrayController& controller, const std::string& key, bool refused,
            const std::function<std::optional<SiteRule>()>& add) {
  auto& state = actions(run, controller);
  const std::optional<SiteRule> added = add();
  if (added) state.seen[key] = *added;
  if (added && refused) run.fail("added as " + added->host);
  if (!added && !refused) run.fail("refused");
}

std::string pinName(SitePin pin) {
  switch (pin) {
    case SitePin::grayThisSite:
      return "gray";
    case SitePin::showInColor:
      return "color";
    case SitePin::followSettings:
      break;
  }
  return "rule";
}

void addActions(ScenarioCommands& commands) {
  commands.add("do toggle-gray", "W", [](ScenarioReader& in) -> ScenarioAction {
    const std::string window = in.alias("window");
    return [=](ScenarioRun& run) {
      const std::int64_t number = run[window];
      onControllerThread(run, [&run, number](GrayController& controller) {
        for (const auto* list :
             {&controller.windows(), &GrayControllerInspection(controller).appWindows()}) {
          for (const ProbedWindow& probed : *list) {
            if (probed.screenWindow && probed.screenWindow->number == number) {
              return controller.toggleGray(probed);
            }
          }
        }
        run.fail("no window of the last reading is window " + std::to_string(number));
      });
    };
  });
  commands.add("do pin", "HOST gray|color|rule", [](ScenarioReader& in) -> ScenarioAction {
    const std::string key = in.word("a host or bundle identifier");
    const std::string how = in.choice({"gray", "color", "rule"});
    const SitePin pin = how == "gray"    ? SitePin::grayThisSite
                        : how == "color" ? SitePin::showInColor
                                         : SitePin::followSettings;
    return [=](ScenarioRun& run) {
      onControllerThread(run, [&run, key, pin](GrayController& controller) {
        if (const auto found = rule(run, controller, key)) controller.setPin(pin, *found);
      });
    };
  });
  commands.add("do show-in-color", "MINUTES|session", [](ScenarioReader& in) -> ScenarioAction {
    std::optional<int> minutes;
    if (!in.accept("session")) minutes = static_cast<int>(in.integer("minutes or session"));
    return [=](ScenarioRun& run) {
      onControllerThread(
          run, [minutes](GrayController& controller) { controller.showInColor(minutes); });
    };
  });
  commands.add("do resume", "", [](ScenarioReader&) -> ScenarioAction {
    return [](ScenarioRun& run) {
      onControllerThread(run, [](GrayController& controller) { controller.resumeGraying(); });
    };
  });
  commands.add("do add-site", "HOST|\"TEXT\" [refused]", [](ScenarioReader& in) -> ScenarioAction {
    const std::string host = hostOrText(in);
    const bool refused = in.accept("refused");
    return [=](ScenarioRun& run) {
      onControllerThread(run, [&run, host, refused](GrayController& controller) {
        adding(run, controller, host, refused, [&] { return controller.addSite(host); });
      });
    };
  });
  commands.add("do add-app", "ID \"NAME\" [refused]", [](ScenarioReader& in) -> ScenarioAction {
    const std::string bundleID = in.word("a bundle identifier");
    const std::string name = in.text("a name in quotes");
    const bool refused = in.accept("refused");
    return [=](ScenarioRun& run) {
      onControllerThread(run, [&run, bundleID, name, refused](GrayController& controller) {
        adding(run, controller, bundleID, refused,
               [&] { return controller.addApp(bundleID, name); });
      });
    };
  });
  commands.add("do remove", "HOST", [](ScenarioReader& in) -> ScenarioAction {
    const std::string key = in.word("a host or bundle identifier");
    return [=](ScenarioRun& run) {
      onControllerThread(run, [&run, key](GrayController& controller) {
        if (const auto found = rule(run, controller, key)) controller.removeSite(*found);
      });
    };
  });
  commands.add("do read", "", [](ScenarioReader&) -> ScenarioAction {
    return [](ScenarioRun& run) {
      onControllerThread(run, [](GrayController& controller) { controller.read(); });
    };
  });
}

void addActionChecks(ScenarioCommands& commands) {
  commands.add("expect rule", "HOST listed|absent|gray|color|rule",
               [](ScenarioReader& in) -> ScenarioAction {
                 const std::string key = in.word("a host or bundle identifier");
                 const std::string how = in.choice({"listed", "absent", "gray", "color", "rule"});
                 return [=](ScenarioRun& run) {
                   GrayController* controller = runningController(run);
                   if (!controller) return;
                   const SiteRule* found = find(controller->rules(), key);
                   if (how == "absent") {
                     if (found) run.fail("listed");
                   } else if (!found) {
                     run.fail("not listed");
                   } else if (how != "listed" && pinName(found->pin) != how) {
                     run.fail("pinned " + pinName(found->pin));
                   }
                 };
               });
  commands.add("expect app-monitor-rule", "HOST listed|absent",
               [](ScenarioReader& in) -> ScenarioAction {
                 const std::string key = in.word("a host or bundle identifier");
                 const bool listed = in.choice({"listed", "absent"}) == "listed";
                 return [=](ScenarioRun& run) {
                   GrayController* controller = runningController(run);
                   if (!controller) return;
                   const bool seen = find(controller->apps().rules(), key) != nullptr;
                   if (seen != listed) run.fail(seen ? "listed" : "not listed");
                 };
               });
  commands.add("expect gray-requests", "N", [](ScenarioReader& in) -> ScenarioAction {
    const std::int64_t count = in.integer("a count");
    return [=](ScenarioRun& run) {
      GrayController* controller = runningController(run);
      if (!controller) return;
      const auto seen = static_cast<std::int64_t>(controller->requests().size());
      if (seen != count) run.fail(std::to_string(seen) + " requests");
    };
  });
  commands.add("expect show-in-color", "none|session|until DATE TIME",
               [](ScenarioReader& in) -> ScenarioAction {
                 const std::string how = in.choice({"none", "session", "until"});
                 std::optional<LocalDateTime> until;
                 if (how == "until") until = in.dateTime();
                 return [=](ScenarioRun& run) {
                   GrayController* controller = runningController(run);
                   if (!controller) return;
                   const std::optional<Date>& seen = controller->showInColorUntil();
                   const auto shown = [&] {
                     if (!seen) return std::string("none");
                     if (*seen == Date::distantFuture()) return std::string("session");
                     return "until " + seen->debugText();
                   };
                   if (how == "none" && seen) return run.fail(shown());
                   if (how == "session" && seen != Date::distantFuture()) return run.fail(shown());
                   if (!until) return;
                   const auto expected = until->in(run.desktop().clocks().current());
                   if (!seen || !expected || std::abs(*seen - *expected) > 0.0005) {
                     run.fail(shown());
                   }
                 };
               });
  commands.add("expect rules-changes", "N", [](ScenarioReader& in) -> ScenarioAction {
    const std::int64_t count = in.integer("a count");
    return [=](ScenarioRun& run) {
      GrayController* controller = runningController(run);
      if (!controller) return;
      const std::uint64_t before = actions(run, *controller).announcedBefore;
      const auto seen = GrayControllerInspection(*controller).rulesChangesAnnounced() - before;
      if (seen != static_cast<std::uint64_t>(count)) {
        run.fail(std::to_string(seen) + " announcements");
      }
    };
  });
}

}  // namespace

void addActionCommands(ScenarioCommands& commands) {
  addActions(commands);
  addActionChecks(commands);
}

}  // namespace palewick
