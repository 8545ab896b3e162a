// The scenario commands and checks of the application shell's services on the simulated
// desktop: user defaults, the login item, the updater; and the machine restarting.

#include <cstdio>

#include "Platform/Sim/ScenarioCommands.h"

namespace palewick {

namespace {

constexpr std::string_view valueExpected = "true, false, a number or a quoted text";

// `true`, `false`, an integer, a number with a fraction or a quoted text, each of its own
// type, so that a value of the wrong type can be stored as easily as the right one.
plist::Value readValue(ScenarioReader& in) {
  const ScenarioToken* next = in.peek();
  if (!next) in.fail(valueExpected);
  if (next->quoted) return {in.text(valueExpected)};
  if (in.accept("true")) return {true};
  if (in.accept("false")) return {false};
  if (next->text.find_first_of(".eE") != std::string::npos) return {in.number(valueExpected)};
  return {in.integer(valueExpected)};
}

std::string describe(const plist::Value& value) {
  if (const auto* text = value.string()) return "\"" + *text + "\"";
  if (const auto* flag = std::get_if<bool>(&value.content)) return *flag ? "true" : "false";
  if (const auto* number = std::get_if<std::int64_t>(&value.content)) {
    return std::to_string(*number) + " (integer)";
  }
  if (const auto* real = std::get_if<double>(&value.content)) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g (real)", *real);
    return text;
  }
  if (std::holds_alternative<Date>(value.content)) return "a date";
  if (std::holds_alternative<plist::Data>(value.content)) return "data";
  if (value.array()) return "an array";
  if (value.dictionary()) return "a dictionary";
  return "a value";
}

std::string readDomain(ScenarioReader& in) {
  if (in.accept("domain")) return in.word("a defaults domain such as com.palewick.Palewick");
  return SimMainBundle::defaultIdentifier;
}

// The application's own login item, whichever copy runs.
SimLoginItemService& applicationLoginItem(ScenarioRun& run) {
  return run.desktop().shell().loginItem(
      SimShellServices::appKey(std::string(SimMainBundle::defaultIdentifier), {}));
}

std::string statusText(LoginItemService::Status status) {
  switch (status) {
    case LoginItemService::Status::notRegistered:
      return "not-registered";
    case LoginItemService::Status::enabled:
      return "enabled";
    case LoginItemService::Status::requiresApproval:
      return "requires-approval";
    case LoginItemService::Status::notFound:
      return "not-found";
  }
  return "?";
}

void addDefaultsCommands(ScenarioCommands& commands) {
  commands.add("defaults set", "KEY VALUE [domain ID]", [](ScenarioReader& in) -> ScenarioAction {
    const std::string key = in.word("a defaults key");
    const plist::Value value = readValue(in);
    const std::string domain = readDomain(in);
    return [=](ScenarioRun& run) { run.desktop().shell().defaults().put(domain, key, value); };
  });
  commands.add(
      "expect default", "KEY VALUE|absent [domain ID]", [](ScenarioReader& in) -> ScenarioAction {
        const std::string key = in.word("a defaults key");
        std::optional<plist::Value> expected;
        if (!in.accept("absent")) expected = readValue(in);
        const std::string domain = readDomain(in);
        return [=](ScenarioRun& run) {
          const auto& values = run.desktop().shell().defaults().domain(domain);
          const auto found = values.find(key);
          const std::optional<plist::Value> seen =
              found == values.end() ? std::nullopt : std::optional<plist::Value>(found->second);
          if (seen != expected) run.fail(seen ? describe(*seen) : "absent");
        };
      });
}

void addLoginItemCommands(ScenarioCommands& commands) {
  commands.add(
      "login-item", "needs-approval|fail \"MESSAGE\"|fail none|approve|remove",
      [](ScenarioReader& in) -> ScenarioAction {
        const std::string what = in.choice({"needs-approval", "fail", "approve", "remove"});
        std::optional<std::string> message;
        if (what == "fail" && !in.accept("none")) {
          message = in.text("`none` or the system's message in quotes");
        }
        return [=](ScenarioRun& run) {
          SimLoginItemService& item = applicationLoginItem(run);
          if (what == "needs-approval") {
            item.setRequiresApproval(true);
          } else if (what == "fail") {
            item.failRegistering(message);
            item.failUnregistering(message);
          } else if (what == "approve") {
            item.userApproves();
          } else {
            item.userRemoves();
          }
        };
      });
  commands.add(
      "expect login-item", "enabled|not-registered|requires-approval|not-found | settings-opened N",
      [](ScenarioReader& in) -> ScenarioAction {
        const std::string what = in.choice(
            {"enabled", "not-registered", "requires-approval", "not-found", "settings-opened"});
        std::int64_t openings = 0;
        if (what == "settings-opened") openings = in.integer("a number of openings");
        return [=](ScenarioRun& run) {
          const SimLoginItemService& item = applicationLoginItem(run);
          if (what == "settings-opened") {
            if (item.paneOpenings() != openings) {
              run.fail("the Login Items settings opened " + std::to_string(item.paneOpenings()) +
                       " times");
            }
          } else if (statusText(item.status()) != what) {
            run.fail(statusText(item.status()));
          }
        };
      });
}

void addUpdaterCommands(ScenarioCommands& commands) {
  commands.add("updater refuse", "\"MESSAGE\"|none", [](ScenarioReader& in) -> ScenarioAction {
    std::optional<std::string> message;
    if (!in.accept("none")) message = in.text("`none` or the updater's message in quotes");
    return [=](ScenarioRun& run) { run.desktop().shell().refuseUpdaters(message); };
  });
  commands.add("expect updater checks", "N [of C]", [](ScenarioReader& in) -> ScenarioAction {
    const std::int64_t expected = in.integer("a number of update checks");
    std::optional<std::string> of;
    if (in.accept("of")) of = in.alias("client");
    return [=](ScenarioRun& run) {
      std::int64_t seen = 0;
      for (const ClientId id : run.desktop().clients()) {
        if (of && static_cast<std::int64_t>(id) != run[*of]) continue;
        seen +=
            static_cast<std::int64_t>(run.desktop().client(id)->shell().updater().checks().size());
      }
      if (seen != expected) run.fail(std::to_string(seen) + " checks");
    };
  });
}

void addRestartCommands(ScenarioCommands& commands) {
  commands.add("reboot", "", [](ScenarioReader&) -> ScenarioAction {
    return [](ScenarioRun& run) { run.desktop().reboot(); };
  });
}

}  // namespace

void addShellCommands(ScenarioCommands& commands) {
  addDefaultsCommands(commands);
  addLoginItemCommands(commands);
  addUpdaterCommands(commands);
  addRestartCommands(commands);
}

}  // namespace palewick
