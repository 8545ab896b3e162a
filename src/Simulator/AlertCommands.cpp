#include "Simulator/AlertCommands.h"

#include <algorithm>
#include <optional>
#include <string>

#include "Simulator/PalewickCopies.h"

namespace palewick {

namespace {

void addCopyAlertCommands(ScenarioCommands& commands, const std::string& name) {
  const std::string copy = name == PalewickCopies::firstName ? "" : name + " ";
  commands.add("palewick " + copy + "dismiss-alert", "[\"BUTTON\"]",
               [name](ScenarioReader& in) -> ScenarioAction {
                 std::string button = "OK";
                 if (!in.atEnd()) button = in.text("the title of a button in quotes");
                 return [name, button](ScenarioRun& run) {
                   PalewickCopies::of(run).answerAlert(run, name, button);
                 };
               });
  commands.add("expect palewick " + copy + "alert", "\"MESSAGE\" [\"INFORMATIVE\"] [count N]",
               [name](ScenarioReader& in) -> ScenarioAction {
                 const std::string message = in.text("the alert's message in quotes");
                 std::optional<std::string> informative;
                 if (const auto* next = in.peek(); next && next->quoted) {
                   informative = in.text("the alert's informative text in quotes");
                 }
                 std::optional<std::int64_t> count;
                 if (in.accept("count")) count = in.integer("a number of alerts");
                 return [=](ScenarioRun& run) {
                   const auto* application = PalewickCopies::of(run).application(name);
                   if (!application) {
                     run.fail("the copy " + name + " never started");
                     return;
                   }
                   const auto& alerts = application->alerts();
                   const auto matching = std::ranges::count_if(alerts, [&](const ui::Alert& alert) {
                     return alert.messageText == message &&
                            (!informative || alert.informativeText == *informative);
                   });
                   if (count ? matching != *count : matching == 0) {
                     std::string seen = std::to_string(matching) + " matching alerts among";
                     if (alerts.empty()) seen += " none";
                     for (const auto& alert : alerts) {
                       seen += " \"" + alert.messageText + "\" \"" + alert.informativeText + "\"";
                     }
                     run.fail(seen);
                   }
                 };
               });
}

}  // namespace

void addAlertCommands(ScenarioCommands& commands) {
  addCopyAlertCommands(commands, std::string(PalewickCopies::firstName));
  addCopyAlertCommands(commands, std::string(PalewickCopies::secondName));
}

}  // namespace palewick
