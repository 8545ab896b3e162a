// The scenario commands and checks of the simulated accessibility service: trust, faults of one
// application, injected notifications, and the observers and registrations it holds.

#include <stdexcept>

#include "Platform/Sim/ScenarioCommands.h"
#include "Platform/Sim/SimAccessibility.h"
#include "Platform/TimestampedLog.h"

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

// Test clients that observe one app's window notifications and write down what they hear.
struct AccessibilityClients {
  struct Client {
    Accessibility* accessibility = nullptr;
    std::unique_ptr<TimestampedLog> log;
    AXObserverRef observer;
  };
  ~AccessibilityClients() {
    for (const auto& client : clients) {
      if (client->observer) {
        client->accessibility->removeSourceFromMainRunLoop(
            client->accessibility->observerGetRunLoopSource(client->observer));
      }
    }
  }
  std::vector<std::unique_ptr<Client>> clients;
};

constexpr std::string_view windowNotifications[] = {AXName::focusedWindowChanged,
                                                    AXName::mainWindowChanged,
                                                    AXName::windowCreated, AXName::titleChanged};

void heard(const AXObserverRef&, const AXUIElementRef& element, std::string_view notification,
           void* refcon) {
  if (!refcon) return;
  auto& client = *static_cast<AccessibilityClients::Client*>(refcon);
  std::optional<plist::Value> role;
  const AXError status =
      client.accessibility->copyAttributeValue(element, AXName::roleAttribute, role);
  std::string line = "heard " + std::string(notification) + " on ";
  if (const std::string* text = role ? role->string() : nullptr) {
    line += *text;
  } else {
    line += "an element whose role gives " + std::to_string(status);
  }
  client.log->line(line);
}

void addAccessibilityClients(ScenarioCommands& commands) {
  commands.add("ax-observer", "C on A", [](ScenarioReader& in) -> ScenarioAction {
    const std::string alias = in.newAlias("client");
    in.keyword("on");
    const std::string app = in.alias("app");
    return [=](ScenarioRun& run) {
      SimClient::Options options;
      options.name = alias;
      options.bundleIdentifier = std::nullopt;
      auto& client = run.desktop().addClient(options);
      run.bind(alias, client.id());
      auto& services = client.services();
      auto made = std::make_unique<AccessibilityClients::Client>();
      made->accessibility = &services.accessibility;
      made->log = std::make_unique<TimestampedLog>(services.log, services.clock, services.calendar);
      auto& ax = services.accessibility;
      const auto pid = pidOf(run, app);
      AXObserverRef observer;
      if (!ax.isProcessTrusted()) {
        made->log->line("not trusted: observing nothing");
      } else if (const AXError status = ax.observerCreate(pid, &heard, observer); status != 0) {
        made->log->line("no observer: " + std::to_string(status));
      } else {
        const auto element = ax.createApplication(pid);
        for (const auto name : windowNotifications) {
          if (const AXError added = ax.observerAddNotification(observer, element, name, made.get());
              added != 0) {
            made->log->line("could not register " + std::string(name) + ": " +
                            std::to_string(added));
          }
        }
        ax.addSourceToMainRunLoop(ax.observerGetRunLoopSource(observer));
        made->observer = std::move(observer);
      }
      run.state<AccessibilityClients>().clients.push_back(std::move(made));
    };
  });
}

}  // namespace

void addAccessibilityCommands(ScenarioCommands& commands) {
  addAccessibilityClients(commands);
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
}

}  // namespace palewick
