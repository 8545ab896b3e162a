#include "Platform/Sim/SimBrowsers.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Platform/Sim/SimDesktop.h"

namespace palewick {
namespace {

using Behaviour = SimBrowsers::Behaviour;
using Fault = SimBrowsers::WindowFault;
using Permission = SimBrowsers::Permission;

constexpr const char* chrome = "com.google.Chrome";

// The window-listing script as the program writes it, with its three variable parts.
std::string scriptText(const std::string& id, const std::string& limit = "3",
                       const std::string& tab = "active tab") {
  return "if application id \"" + id + "\" is running then\n" + "    with timeout of " + limit +
         " seconds\n" + "        tell application id \"" + id + "\"\n" +
         "            set out to {}\n"
         "            repeat with w in windows\n"
         "                try\n"
         "                    set b to bounds of w\n"
         "                    set end of out to {id of w, item 1 of b, item 2 of b, item 3 of "
         "b, item 4 of b, URL of " +
         tab + " of w}\n" +
         "                on error number n\n"
         "                    if n is -1712 then error number n\n"
         "                end try\n"
         "            end repeat\n"
         "            return out\n"
         "        end tell\n"
         "    end timeout\n"
         "end if\n"
         "return {}";
}

struct World {
  World() {
    desktop.start(Date(10'000), 7200, "Europe/Berlin");
    windowServer.addScreen(Rect(0, 0, 1512, 982));
    desktop.install(chrome, "Google Chrome");
    client = &desktop.addClient();
  }
  std::int32_t launch(const char* id = chrome) {
    SimDesktop::Launch launch;
    launch.bundleIdentifier = id;
    return desktop.launch(launch)->processIdentifier();
  }
  SimWindowServer::WindowNumber window(std::int32_t pid, Rect bounds, std::int64_t scriptID,
                                       std::optional<std::string> tab) {
    return windowServer.open(
        {.ownerPID = pid, .bounds = bounds, .tab = std::move(tab), .scriptID = scriptID});
  }
  ScriptRun run(const std::string& source) {
    auto script = events().makeScript(source);
    EXPECT_NE(script, nullptr);
    return script ? script->execute() : ScriptRun{};
  }
  AppleEvents& events() { return client->services().appleEvents; }

  SimDesktop desktop;
  SimWindowServer& windowServer = desktop.windowServer();
  SimBrowsers* browsers = desktop.find<SimBrowsers>();
  SimClient* client = nullptr;
};

EventDescriptor row(std::int64_t id, std::int64_t left, std::int64_t top, std::int64_t right,
                    std::int64_t bottom, std::optional<std::string> address) {
  return EventDescriptor::list(
      {EventDescriptor::integer(id), EventDescriptor::integer(left), EventDescriptor::integer(top),
       EventDescriptor::integer(right), EventDescriptor::integer(bottom),
       address ? EventDescriptor::text(*address) : EventDescriptor::missingValue()});
}

TEST(SimBrowsersTest, OnlyTheScriptsExactShapeIsRead) {
  const std::string good = scriptText(chrome);
  ASSERT_TRUE(SimBrowsers::parse(good));
  EXPECT_EQ(SimBrowsers::parse(good)->bundleID, chrome);
  EXPECT_EQ(SimBrowsers::parse(good)->limit, 3);
  EXPECT_EQ(SimBrowsers::parse(scriptText(chrome, "12", "current tab"))->tabPhrase, "current tab");

  std::string otherThird = good;
  otherThird.replace(otherThird.find("tell application id \"") + 21, 3, "org");
  std::string fewerBlanks = good;
  fewerBlanks.erase(fewerBlanks.find("set out"), 1);
  const std::vector<std::string> refused = {
      good + "\n",
      good.substr(0, good.size() - 1),
      otherThird,
      fewerBlanks,
      scriptText(""),
      scriptText(chrome, "three"),
      scriptText(chrome, ""),
      scriptText(chrome, "3", ""),
      scriptText("a\"b"),
      "return {}",
      "",
  };
  for (const std::string& text : refused) EXPECT_FALSE(SimBrowsers::parse(text)) << text;
}

TEST(SimBrowsersTest, AnswersOneRowPerOrdinaryWindowOfTheTargetFrontMostFirst) {
  World world;
  const auto pid = world.launch();
  world.browsers->setPermission(chrome, Permission::allowed);
  world.window(pid, Rect(10.4, 20, 500, 400), 7, "https://a.example/x");
  world.window(pid, Rect(600, 30, 300, 200.6), 8, std::nullopt);
  world.windowServer.open({.ownerPID = pid, .bounds = Rect(0, 0, 50, 50), .layer = 3});
  world.windowServer.open({.ownerPID = 999, .bounds = Rect(0, 0, 50, 50)});

  const ScriptRun run = world.run(scriptText(chrome));
  EXPECT_FALSE(run.error);
  ASSERT_TRUE(run.result);
  EXPECT_EQ(*run.result, EventDescriptor::list({row(8, 600, 30, 900, 231, std::nullopt),
                                                row(7, 10, 20, 510, 420, "https://a.example/x")}));
  EXPECT_EQ(world.browsers->scriptRuns(chrome), 1);
  EXPECT_EQ(world.browsers->compilations(chrome), 1);
}

TEST(SimBrowsersTest, TextsOfAnotherShapeNeverCompile) {
  World world;
  world.launch();
  world.browsers->setPermission(chrome, Permission::allowed);
  auto script = world.events().makeScript("tell application \"Google Chrome\" to quit");
  ASSERT_NE(script, nullptr);
  EXPECT_FALSE(script->compile());
  EXPECT_EQ(script->execute().error, ScriptError{AppleEventError::syntaxError});
  EXPECT_EQ(world.browsers->compilations(""), 2);
  EXPECT_EQ(world.browsers->scriptRuns(chrome), 0);
}

TEST(SimBrowsersTest, ABrowserThatDoesNotRunAnswersTheEmptyListWithoutPermission) {
  World world;
  world.browsers->setPermission(chrome, Permission::denied);
  const ScriptRun run = world.run(scriptText(chrome));
  EXPECT_EQ(run.result, EventDescriptor::list({}));
  EXPECT_FALSE(run.error);
  EXPECT_EQ(world.events().determinePermissionToAutomate(chrome, AppleEvents::typeWildCard,
                                                         AppleEvents::typeWildCard, false),
            AppleEventError::procNotFound);
}

TEST(SimBrowsersTest, RunsAndQueriesFollowThePermissionAsItChanges) {
  World world;
  world.launch();
  const auto query = [&](bool ask) {
    return world.events().determinePermissionToAutomate(chrome, AppleEvents::typeWildCard,
                                                        AppleEvents::typeWildCard, ask);
  };
  const auto runError = [&] {
    const ScriptRun run = world.run(scriptText(chrome));
    return run.error ? run.error->number : std::optional<std::int64_t>();
  };
  EXPECT_EQ(query(false), AppleEventError::wouldRequireUserConsent);
  EXPECT_FALSE(world.browsers->isPromptShowing(chrome));
  EXPECT_EQ(runError(), AppleEventError::notPermitted);

  world.browsers->setPermission(chrome, Permission::allowed);
  EXPECT_EQ(query(false), 0);
  EXPECT_EQ(runError(), std::nullopt);

  world.browsers->setPermission(chrome, Permission::denied);
  EXPECT_EQ(query(true), AppleEventError::notPermitted);
  EXPECT_FALSE(world.browsers->isPromptShowing(chrome));
  EXPECT_EQ(runError(), AppleEventError::notPermitted);

  world.browsers->setPermission(chrome, Permission::notAsked);
  EXPECT_EQ(query(true), AppleEventError::wouldRequireUserConsent);
  EXPECT_TRUE(world.browsers->isPromptShowing(chrome));
  EXPECT_EQ(query(false), AppleEventError::wouldRequireUserConsent);
  world.browsers->answerPrompt(chrome, true);
  EXPECT_FALSE(world.browsers->isPromptShowing(chrome));
  EXPECT_EQ(query(false), 0);
  EXPECT_THROW(world.browsers->answerPrompt(chrome, false), std::invalid_argument);
}

TEST(SimBrowsersTest, BehavioursBlockAndFailAsSet) {
  struct Case {
    const char* name;
    Behaviour behaviour;
    std::string limit;
    double blocked;
    std::optional<ScriptError> error;
    bool script = true;
  };
  const Case cases[] = {
      {"responsive", SimBrowsers::responsive(), "3", 0, std::nullopt},
      {"slow", SimBrowsers::slow(1.5), "3", 1.5, std::nullopt},
      {"slow beyond the limit", SimBrowsers::slow(3), "3", 3, ScriptError{-1712}},
      {"hung, own limit", SimBrowsers::hung(), "7", 7, ScriptError{-1712}},
      {"failing", SimBrowsers::failing(-609), "3", 0, ScriptError{-609}},
      {"failing without a number", SimBrowsers::failing(std::nullopt), "3", 0, ScriptError{}},
      {"no compilation", SimBrowsers::noCompile(), "3", 0, ScriptError{-2741}},
      {"no script", SimBrowsers::noScript(), "3", 0, std::nullopt, false},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    World world;
    const auto pid = world.launch();
    world.window(pid, Rect(0, 0, 100, 100), 1, "https://a.example/");
    world.browsers->setPermission(chrome, Permission::allowed);
    world.browsers->setBehaviour(chrome, each.behaviour);
    auto script = world.events().makeScript(scriptText(chrome, each.limit));
    ASSERT_EQ(script != nullptr, each.script);
    if (!script) continue;
    const double before = world.desktop.clocks().uptime();
    const ScriptRun run = script->execute();
    EXPECT_DOUBLE_EQ(world.desktop.clocks().uptime() - before, each.blocked);
    EXPECT_EQ(run.error, each.error);
    EXPECT_EQ(run.result.has_value(), !each.error);
  }
}

TEST(SimBrowsersTest, AWrongTabPhraseFailsEveryWindowAndAnUnknownAppUnderstandsNothing) {
  World world;
  const auto pid = world.launch();
  world.window(pid, Rect(0, 0, 100, 100), 1, "https://a.example/");
  world.browsers->setPermission(chrome, Permission::allowed);
  EXPECT_EQ(world.run(scriptText(chrome, "3", "current tab")).result, EventDescriptor::list({}));

  world.desktop.install("com.example.Editor", "Editor");
  world.launch("com.example.Editor");
  world.browsers->setPermission("com.example.Editor", Permission::allowed);
  EXPECT_EQ(world.run(scriptText("com.example.Editor")).error, ScriptError{-1708});
}

TEST(SimBrowsersTest, WindowFaultsShapeTheirRows) {
  World world;
  const auto pid = world.launch();
  world.browsers->setPermission(chrome, Permission::allowed);
  const auto w = world.window(pid, Rect(10, 20, 100, 50), 5, "https://a.example/");
  const auto only = [&](Fault fault) {
    world.browsers->clearWindowFaults(w);
    world.browsers->setWindowFault(w, fault);
    return world.run(scriptText(chrome)).result.value_or(EventDescriptor::text("none"));
  };
  EXPECT_EQ(only({.kind = Fault::Kind::unreadable}), EventDescriptor::list({}));
  EXPECT_EQ(only({.kind = Fault::Kind::items, .items = 5}).descriptorAtIndex(1)->numberOfItems(),
            5);
  EXPECT_EQ(only({.kind = Fault::Kind::items, .items = 7}).descriptorAtIndex(1)->numberOfItems(),
            7);
  EXPECT_EQ(only({.kind = Fault::Kind::idText}).descriptorAtIndex(1)->descriptorAtIndex(1),
            EventDescriptor::text("5"));
  EXPECT_EQ(only({.kind = Fault::Kind::idBig}).descriptorAtIndex(1)->descriptorAtIndex(1),
            EventDescriptor::integer(5 + (std::int64_t{1} << 32)));
  EXPECT_EQ(only({.kind = Fault::Kind::urlMissing}),
            EventDescriptor::list({row(5, 10, 20, 110, 70, std::nullopt)}));
  EXPECT_EQ(only({.kind = Fault::Kind::offset, .offset = 3}),
            EventDescriptor::list({row(5, 13, 23, 113, 73, "https://a.example/")}));

  world.window(pid, Rect(0, 0, 10, 10), 6, std::nullopt);  // in front of w
  world.browsers->clearWindowFaults(w);
  world.browsers->setWindowFault(w, {.kind = Fault::Kind::timeout});
  const double before = world.desktop.clocks().uptime();
  EXPECT_EQ(world.run(scriptText(chrome)).error, ScriptError{-1712});
  EXPECT_DOUBLE_EQ(world.desktop.clocks().uptime() - before, 3);
}

TEST(SimBrowsersTest, TheEarliestLaunchedLiveProcessAnswers) {
  World world;
  SimDesktop::Launch later, earlier;
  later.bundleIdentifier = earlier.bundleIdentifier = chrome;
  later.launchedSecondsAgo = 10;
  earlier.launchedSecondsAgo = 100;
  const auto second = world.desktop.launch(later)->processIdentifier();
  const auto first = world.desktop.launch(earlier)->processIdentifier();
  world.window(second, Rect(0, 0, 10, 10), 2, std::nullopt);
  world.window(first, Rect(0, 0, 10, 10), 1, std::nullopt);
  world.browsers->setPermission(chrome, Permission::allowed);
  EXPECT_EQ(world.run(scriptText(chrome)).result,
            EventDescriptor::list({row(1, 0, 0, 10, 10, std::nullopt)}));
  world.desktop.quit(first);
  EXPECT_EQ(world.run(scriptText(chrome)).result,
            EventDescriptor::list({row(2, 0, 0, 10, 10, std::nullopt)}));
}

}  // namespace
}  // namespace palewick
