// Scenario commands for application bundles on the simulated disk: web apps and their reads.

#include <cstdint>
#include <string>
#include <string_view>

#include "Platform/Sim/ScenarioCommands.h"
#include "Platform/Sim/ScenarioReader.h"
#include "Platform/Sim/ScenarioRun.h"
#include "Platform/Sim/SimAppBundles.h"
#include "Platform/Sim/SimDesktop.h"
#include "Platform/Utf8Text.h"

namespace palewick {

void addAppBundleCommands(ScenarioCommands& commands) {
  commands.add("install-bundle",
               "ID \"NAME\" [at PATH] [webapp start URL via plist|manifest|crapp] [binary] "
               "[info unreadable|none] [resource FILE \"TEXT\"]... [unlistable-resources]",
               [](ScenarioReader& in) -> ScenarioAction {
                 const std::string id = in.word("a bundle identifier");
                 const ScenarioToken* nameAt = in.peek();
                 const std::string name = in.text("the app's name in quotes");
                 std::string at = "/Applications/" + name + ".app";
                 if (in.accept("at")) at = in.word("a bundle location");
                 AppBundle bundle = AppBundle::plain(id, name, at);
                 if (in.accept("webapp")) {
                   in.keyword("start");
                   const ScenarioToken* startAt = in.peek();
                   const std::string start = in.word("a start address");
                   in.keyword("via");
                   const std::string via = in.choice({"plist", "manifest", "crapp"});
                   // The manifest is JSON, which holds only UTF-8.
                   if (via == "manifest" && !Utf8Text::isWellFormed(name)) {
                     in.failAt(nameAt, "the app's name in UTF-8 for its manifest");
                   }
                   if (via == "manifest" && !Utf8Text::isWellFormed(start)) {
                     in.failAt(startAt, "a start address in UTF-8 for the manifest");
                   }
                   bundle = AppBundle::webApp(id, name, at, start,
                                              via == "plist"      ? AppBundle::Via::plist
                                              : via == "manifest" ? AppBundle::Via::manifest
                                                                  : AppBundle::Via::crapp);
                 }
                 while (!in.atEnd()) {
                   const std::string option =
                       in.choice({"binary", "info", "resource", "unlistable-resources"});
                   if (option == "binary") {
                     bundle.format = AppBundle::InfoFormat::binary;
                   } else if (option == "info") {
                     bundle.format = in.choice({"unreadable", "none"}) == "unreadable"
                                         ? AppBundle::InfoFormat::unreadable
                                         : AppBundle::InfoFormat::none;
                   } else if (option == "resource") {
                     std::string file = in.word("a file name");
                     bundle.resources.emplace_back(std::move(file),
                                                   in.text("the file's text in quotes"));
                   } else {
                     bundle.resourcesUnlistable = true;
                   }
                 }
                 return [=](ScenarioRun& run) { installBundle(run.desktop(), bundle); };
               });
  commands.add("expect reads", "PATH N", [](ScenarioReader& in) -> ScenarioAction {
    const std::string path = in.word("an absolute path");
    const auto expected = in.integer("a number of reads");
    return [=](ScenarioRun& run) {
      const int reads = run.desktop().files().readCount(path);
      if (reads != expected) run.fail(std::to_string(reads) + " reads");
    };
  });
}

}  // namespace palewick
