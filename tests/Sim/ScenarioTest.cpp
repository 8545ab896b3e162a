#include "Platform/Sim/Scenario.h"

#include <gtest/gtest.h>

#include <sstream>

#include "Platform/Sim/ScenarioProgram.h"
#include "Platform/Sim/SimCompositor.h"
#include "Support/Sandbox.h"

namespace palewick {
namespace {

struct Outcome {
  int status;
  std::string out;
  std::string errors;
};

Outcome runText(const std::string& text,
                const std::function<void(ScenarioCommands&)>& extend = {}) {
  std::istringstream input(text);
  std::ostringstream out, errors;
  const int status = runScenarioProgram({"-"}, input, out, errors, extend);
  return {status, out.str(), errors.str()};
}

TEST(ScenarioTest, MistakesAreRefusedBeforeAnythingRunsWithTheirPlace) {
  struct Case {
    const char* text;
    const char* error;  // file:line:column: expected ..., found ...
  };
  const Case cases[] = {
      {"lounch com.google.Chrome as chrome", "<stdin>:1:1: expected a command, found `lounch`"},
      {"advance 5m\nadvance 5 minutes",
       "<stdin>:2:9: expected a duration such as 90s, 5m or "
       "01:30:00, found `5`"},
      {"advance",
       "<stdin>:1:8: expected a duration such as 90s, 5m or 01:30:00, found the end "
       "of the command"},
      {"settle now", "<stdin>:1:8: expected the end of the command, found `now`"},
      {"quit chrome", "<stdin>:1:6: expected the name of an app given earlier, found `chrome`"},
      {"launch a as x\nlaunch b as x",
       "<stdin>:2:13: expected a new name for the app (`x` names the app of line 1), found `x`"},
      {"observer w\nquit w", "<stdin>:2:6: expected the name of an app given earlier, found `w`"},
      {"install com.x \"X", "<stdin>:1:17: expected a closing quote, found the end of the command"},
      {"install com.x X", "<stdin>:1:15: expected the app's name in quotes, found `X`"},
      {"displays dim", "<stdin>:1:10: expected `sleep` or `wake`, found `dim`"},
      {"expect lgo \"x\"",
       "<stdin>:1:8: expected one of `app` `ax` `clock` `closed` `color` `compilations` `default` "
       "`file` `front` `frontmost` `gray` `locale` `log` `log-order` `login-item` `no-log` "
       "`off-screen` `on-screen` `opened` `order` `overlays` `reads` `screens` `script-runs` "
       "`tab` `timers` `updater` `uptime` `wsinfo`, found `lgo`"},
      {"settle; start 2025-03-10 09:00 UTC",
       "<stdin>:1:15: expected `start` only as the first command, found `2025-03-10`"},
      {"start 2025-13-10 09:00 UTC", "<stdin>:1:7: expected a date YYYY-MM-DD, found `2025-13-10`"},
      {"start 2025-+3-10 09:00 UTC", "<stdin>:1:7: expected a date YYYY-MM-DD, found `2025-+3-10`"},
      {"start 2025-03-10 25:00 UTC", "<stdin>:1:18: expected a time HH:MM:SS, found `25:00`"},
      {"zone Mars/Olympus", "<stdin>:1:6: expected a time zone, found `Mars/Olympus`"},
      {"files put /a @missing.json",
       "<stdin>:1:14: expected a readable fixture (missing.json), found `@missing.json`"},
      {"files put /a @/dev/null",
       "<stdin>:1:14: expected a readable fixture (/dev/null), found `@/dev/null`"},
      {"files put /a @.", "<stdin>:1:14: expected a readable fixture (.), found `@.`"},
      {"launch a as x pid twelve", "<stdin>:1:19: expected a process id, found `twelve`"},
      {"install-bundle com.x \"No\xFEtes\" webapp start https://x.org/ via manifest",
       "<stdin>:1:22: expected the app's name in UTF-8 for its manifest, found `No\xFEtes`"},
      {"install-bundle com.x \"X\" webapp start https://x.org/\xC3 via manifest",
       "<stdin>:1:39: expected a start address in UTF-8 for the manifest, found "
       "`https://x.org/\xC3`"},
      {"caption \"\"", "<stdin>:1:9: expected a caption that is not empty, found `\"\"`"},
      {"caption hello", "<stdin>:1:9: expected a caption in quotes, or `none`, found `hello`"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto outcome = runText(c.text);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.errors, std::string(c.error) + "\n");
    EXPECT_EQ(outcome.out, "");  // nothing ran
  }
}

TEST(ScenarioTest, FailedChecksNameTheirLineAndWhatWasSeenAndTheRunGoesOn) {
  const auto outcome = runText(
      "start 2025-03-10 09:00:00 Europe/Berlin\n"
      "install com.apple.Safari \"Safari\"\n"
      "launch com.apple.Safari as safari   # frontmost\n"
      "expect frontmost none\n"
      "hide safari; expect app safari shown\n"
      "expect frontmost none\n");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_NE(outcome.out.find("<stdin>:4: check failed: expect frontmost none\n  saw pid 501 "
                             "frontmost\n"),
            std::string::npos)
      << outcome.out;
  EXPECT_NE(outcome.out.find("<stdin>:5: check failed: expect app safari shown\n  saw listed, "
                             "live, hidden\n"),
            std::string::npos)
      << outcome.out;
  EXPECT_NE(outcome.out.find("2 checks failed\n"), std::string::npos);
}

TEST(ScenarioTest, ACaptionComesBeforeWhatItExplainsAndEveryPictureCarriesIt) {
  const auto outcome = runText(
      "start 2025-03-10 09:00:00 Europe/Berlin\n"
      "screen 0 0 320 192\n"
      "caption \"the observer ticks\"\n"
      "observer w tick 5s; advance 6s\n"
      "show; show\n"
      "caption none; advance 1m; show\n");
  ASSERT_EQ(outcome.status, 0) << outcome.out;
  const std::string& out = outcome.out;
  const auto caption = out.find("\n== 09:00 the observer ticks\n");
  ASSERT_NE(caption, std::string::npos) << out;
  EXPECT_LT(caption, out.find("09:00:05 [w] 09:00:05 tick")) << out;
  // The legend once, before the first picture; each picture with its time and caption.
  const auto legend = out.find(SimCompositor::textLegend());
  ASSERT_NE(legend, std::string::npos) << out;
  EXPECT_EQ(out.find(SimCompositor::textLegend(), legend + 1), std::string::npos) << out;
  const std::string captioned = "\n09:00:06  the observer ticks\nscreen 1 (320x192)\n";
  const auto first = out.find(captioned);
  EXPECT_LT(legend, first);
  EXPECT_NE(out.find(captioned, first + 1), std::string::npos) << out;
  EXPECT_NE(out.find("\n09:01:06\nscreen 1 (320x192)\n"), std::string::npos) << out;
}

TEST(ScenarioTest, CommandThatCannotRunStopsTheRun) {
  const auto outcome = runText("launch com.x as x\nquit x\nquit x\nexpect frontmost x\n");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_NE(outcome.out.find("<stdin>:3: could not run `quit x`: com.x has quit already"),
            std::string::npos)
      << outcome.out;
  EXPECT_EQ(outcome.out.find("check failed"), std::string::npos);
}

TEST(ScenarioTest, LogChecksMatchBySubstringTextAfterTheTimeOrWholeLineAndCount) {
  const std::string ticking = "start 2025-03-10 09:00:00 UTC\nobserver w tick 5s\nadvance 16s\n";
  struct Case {
    const char* check;
    bool passes;
  };
  const Case cases[] = {
      {"expect log \"ick\"", true},
      {"expect log \"ick\" count 3", true},
      {"expect log \"ick\" count 2", false},
      {"expect log exactly \"tick\" count 3", true},
      {"expect log exactly \"ick\"", false},
      {"expect log whole \"09:00:10 tick\"", true},
      {"expect log whole \"tick\"", false},
      {"expect log from w whole \"09:00:15 tick\" count 1", true},
      {"expect no-log \"tock\"", true},
      {"expect no-log \"tick\"", false},
      {"expect log-order \"09:00:05\" \"09:00:10\" \"09:00:15\"", true},
      {"expect log-order \"09:00:10\" \"09:00:05\"", false},
      {"expect timers w 1 every 5s", true},
      {"expect timers w 1 every 1s", false},
      {"expect uptime 16s", true},
      {"expect clock 2025-03-10 09:00:16", true},
      {"expect opened \"x-apple.systempreferences:\" count 0", true},
      {"expect opened \"x-apple.systempreferences:\"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.check);
    EXPECT_EQ(runText(ticking + c.check).status, c.passes ? 0 : 1);
  }
}

TEST(ScenarioTest, FileChecksReadTheWorldsFilesAndFixturesBesideTheScenario) {
  testing::Sandbox sandbox;
  sandbox.write("rules.json", "{\"schemaVersion\": 3}");
  sandbox.write("main.scenario",
                "files put /data/rules.json @rules.json\n"
                "expect file /data/rules.json unchanged\n"
                "expect file /data/rules.json equals @rules.json\n"
                "expect file /data/rules.json contains \"schemaVersion\"\n"
                "expect file /data/rules.json lacks \"sites\"\n"
                "expect file /data/other.json absent\n"
                "files put /data/rules.json \"{}\"\n"
                "expect file /data/rules.json unchanged\n"
                "expect file /data/rules.json equals @rules.json\n"
                "files remove /data/rules.json\n"
                "expect file /data/rules.json exists\n");
  std::istringstream input;
  std::ostringstream out, errors;
  EXPECT_EQ(runScenarioProgram({(sandbox / "main.scenario").string()}, input, out, errors), 1);
  EXPECT_EQ(errors.str(), "");
  EXPECT_NE(out.str().find("main.scenario:9: check failed: expect file /data/rules.json equals "
                           "@rules.json\n  saw 2 bytes: \"{}\""),
            std::string::npos)
      << out.str();
  EXPECT_NE(out.str().find("main.scenario:11: check failed: expect file /data/rules.json "
                           "exists\n  saw no file"),
            std::string::npos);
  EXPECT_NE(out.str().find("2 checks failed"), std::string::npos);
}

// What a later library does: its own commands and checks, with state of its own for the run.
TEST(ScenarioTest, OtherLibrariesAddCommandsChecksAndRunState) {
  struct Counter {
    int starts = 0;
  };
  const auto extend = [](ScenarioCommands& commands) {
    commands.add("palewick start", "[copies N]", [](ScenarioReader& in) -> ScenarioAction {
      std::int64_t copies = 1;
      if (in.accept("copies")) copies = in.integer("a number of copies");
      return [=](ScenarioRun& run) {
        for (std::int64_t i = 0; i < copies; ++i) {
          run.desktop().addClient();
          ++run.state<Counter>().starts;
        }
      };
    });
    commands.add("expect palewick copies", "N", [](ScenarioReader& in) -> ScenarioAction {
      const auto expected = in.integer("a number of copies");
      return [=](ScenarioRun& run) {
        if (run.state<Counter>().starts != expected) {
          run.fail(std::to_string(run.state<Counter>().starts) + " copies");
        }
      };
    });
  };
  EXPECT_EQ(runText("palewick start copies 2\nexpect palewick copies 2", extend).status, 0);
  const auto refused = runText("palewick stop", extend);
  EXPECT_EQ(refused.errors, "<stdin>:1:10: expected one of `start`, found `stop`\n");
  ScenarioCommands commands = desktopScenarioCommands();
  EXPECT_THROW(commands.add("advance", "", [](ScenarioReader&) { return ScenarioAction(); }),
               std::logic_error);  // no name is taken twice
}

}  // namespace
}  // namespace palewick
