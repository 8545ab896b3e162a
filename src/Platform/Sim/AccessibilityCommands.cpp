// The scenario commands and checks of the simulated accessibility service: trust, faults of one
// application, injected notifications, and the observers and registrations it holds.

#include <stdexcept>

#include "Platform/Sim/ScenarioCommands.h"
#include "Platform/Sim/SimAccessibility.h"

namespace palewick {

namespace {

SimAccessibility& accessibility(ScenarioRun& run) {
  auto* found = run.desktop().find<SimAccessibility>();
  if (!found) throw std::logic_error("the desktop has no accessibility service");
  return *found;
}

std::int32_t pidOf(ScenarioRun& run, const std::string& alias) {
  return static_cast<std::int32_t>(run[alias]);
}

// An injected notification's element: any element of the app (a window unless told otherwise).
constexpr std::uint64_t injectedElement = std::uint64_t{3} << 32;

}  // namespace

void addAccessibilityCommands(ScenarioCommands& commands) {
  commands.add("accessibility", "trusted|untrusted [delivering]",
               [](ScenarioReader& in) -> ScenarioAction {
                 const bool trusted = in.choice({"trusted", "untrusted"}) == "trusted";
                 const bool delivering = !trusted && in.accept("delivering");
                 return [=](ScenarioRun& run) {
                   accessibility(run).setDeliversWhileUntrusted(delivering);
                   accessibility(run).setTrusted(trusted);
                 };
               });
  commands.add("ax", "A refuse-observer|accept-observer|unsupported NAME|supported NAME",
               [](ScenarioReader& in) -> ScenarioAction {
                 const std::string app = in.alias("app");
                 const std::string fault =
                     in.choice({"refuse-observer", "accept-observer", "unsupported", "supported"});
                 std::string name;
                 if (fault == "unsupported" || fault == "supported") {
                   name = in.word("a notification name such as AXTitleChanged");
                 }
                 return [=](ScenarioRun& run) {
                   auto& service = accessibility(run);
                   const auto pid = pidOf(run, app);
                   if (fault == "refuse-observer" || fault == "accept-observer") {
                     service.refuseObservers(pid, fault == "refuse-observer");
                   } else {
                     service.setUnsupported(pid, name, fault == "unsupported");
                   }
                 };
               });
  commands.add("axevent", "A NAME [element ROLE|element none|element NUMBER] [no-refcon]",
               [](ScenarioReader& in) -> ScenarioAction {
                 const std::string app = in.alias("app");
                 const std::string name = in.word("a notification name such as AXTitleChanged");
                 std::optional<plist::Value> role = plist::Value{std::string(AXName::windowRole)};
                 bool withRefcon = true;
                 while (!in.atEnd()) {
                   if (in.choice({"element", "no-refcon"}) == "no-refcon") {
                     withRefcon = false;
                     continue;
                   }
                   const ScenarioToken* next = in.peek();
                   const bool numeric =
                       next && !next->quoted && !next->text.empty() &&
                       next->text.find_first_not_of("-0123456789") == std::string::npos;
                   if (numeric) {
                     role = plist::Value{in.integer("a role")};
                   } else if (in.accept("none")) {
                     role.reset();
                   } else {
                     role = plist::Value{in.word("a role such as AXWindow, `none` or a number")};
                   }
                 }
                 return [=](ScenarioRun& run) {
                   const auto pid = pidOf(run, app);
                   accessibility(run).post(pid, name, {pid, injectedElement, role}, withRefcon);
                 };
               });
}

void addAccessibilityChecks(ScenarioCommands& commands) {
  commands.add(
      "expect ax", "A observers N | A registered NAME N", [](ScenarioReader& in) -> ScenarioAction {
        const std::string app = in.alias("app");
        const std::string what = in.choice({"observers", "registered"});
        std::string name;
        if (what == "registered") {
          name = in.word("a notification name such as AXTitleChanged");
        }
        const std::int64_t count = in.integer("a count");
        return [=](ScenarioRun& run) {
          const auto& service = accessibility(run);
          const auto pid = pidOf(run, app);
          const std::size_t seen =
              what == "observers" ? service.observers(pid) : service.registrations(pid, name);
          if (static_cast<std::int64_t>(seen) != count) {
            run.fail(std::to_string(seen) +
                     (what == "observers" ? " live observers" : " registrations"));
          }
        };
      });
  commands.add("expect ax-prompts", "N", [](ScenarioReader& in) -> ScenarioAction {
    const std::int64_t count = in.integer("a number of prompts");
    return [=](ScenarioRun& run) {
      const int seen = accessibility(run).prompts();
      if (seen != count) run.fail(std::to_string(seen) + " prompts");
    };
  });
}

}  // namespace palewick
