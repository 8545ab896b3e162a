#include "Simulator/PalewickCommands.h"

#include <stdexcept>
#include <string>

#include "PalewickCore/RuleStore.h"
#include "Simulator/AlertCommands.h"
#include "Simulator/PalewickCopies.h"

namespace palewick {

namespace {

const std::string first(PalewickCopies::firstName);
const std::string second(PalewickCopies::secondName);

// `palewick` or `palewick copy2`: which copy the command is about, named as a client.
void addCopyCommands(ScenarioCommands& commands, const std::string& name) {
  const std::string prefix = name == first ? "palewick " : "palewick " + name + " ";
  commands.add(prefix + "quit", "", [name](ScenarioReader& in) -> ScenarioAction {
    in.nameObject(name, "client");
    return [name](ScenarioRun& run) { PalewickCopies::of(run).quit(run, name); };
  });
  commands.add(prefix + "kill", "", [name](ScenarioReader& in) -> ScenarioAction {
    in.nameObject(name, "client");
    return [name](ScenarioRun& run) { PalewickCopies::of(run).kill(run, name); };
  });
}

}  // namespace

void addPalewickCommands(ScenarioCommands& commands) {
  commands.add("palewick start", "[data DIR]", [](ScenarioReader& in) -> ScenarioAction {
    std::optional<std::string> folder;
    if (in.accept("data")) folder = in.word("a data folder");
    in.nameObject(first, "client");
    return [folder](ScenarioRun& run) {
      std::map<std::string, std::string, std::less<>> variables;
      if (folder) variables[std::string(RuleStore::dataFolderVariable)] = *folder;
      PalewickCopies::of(run).start(run, first, std::move(variables));
    };
  });
  commands.add("palewick copy2 start", "", [](ScenarioReader& in) -> ScenarioAction {
    in.nameObject(second, "client");
    return [](ScenarioRun& run) {
      auto& copies = PalewickCopies::of(run);
      const auto* copy = copies.find(first);
      if (!copy) throw std::invalid_argument("no copy was started before it");
      copies.start(run, second, copy->variables);
    };
  });
  addCopyCommands(commands, first);
  addCopyCommands(commands, second);
  addAlertCommands(commands);
  commands.add("expect palewick", "[copy2] running|refused|no-data-folder|quit|killed",
               [](ScenarioReader& in) -> ScenarioAction {
                 const std::string name = in.accept(second) ? second : first;
                 const std::string expected =
                     in.choice({"running", "refused", "no-data-folder", "quit", "killed"});
                 return [=](ScenarioRun& run) {
                   const auto* copy = PalewickCopies::of(run).find(name);
                   const std::string seen =
                       copy ? std::string(PalewickCopies::describe(copy->state)) : "never started";
                   if (seen != expected) run.fail(seen);
                 };
               });
}

}  // namespace palewick
