#include "Simulator/PalewickCopies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>

#include "Platform/Sim/ScenarioProgram.h"
#include "Platform/Sim/SimUI.h"
#include "Platform/Sim/SimUIDriver.h"
#include "Simulator/PalewickCommands.h"

namespace palewick {
namespace {

using State = PalewickCopies::State;

class PalewickCopiesTest : public ::testing::Test {
 public:
  PalewickCopies::Copy& start(const std::string& name = "palewick") {
    return copies.start(run, name, {{"PALEWICK_DATA_DIR", "/data"}});
  }
  long count(const SimApplication& application, const std::string& event) {
    return std::ranges::count(application.events(), event);
  }

  SimDesktop desktop;
  std::ostringstream report;
  ScenarioRun run{desktop, report};
  PalewickCopies& copies = PalewickCopies::of(run);
};

TEST_F(PalewickCopiesTest, ACopyRunsThroughItsApplicationObjectWithTheStatusItem) {
  const auto& copy = start();
  ASSERT_EQ(copy.state, State::running);
  SimApplication* application = copies.application("palewick");
  ASSERT_NE(application, nullptr);
  EXPECT_EQ(&application->client(), desktop.client(copy.client));
  EXPECT_EQ(application->delegate(), copy.delegate) << "adopted, and kept alive by the copy";
  EXPECT_EQ(application->activationPolicy(), ActivationPolicy::accessory);
  EXPECT_EQ(count(*application, "did finish launching"), 1);
  ASSERT_EQ(application->statusBar().items().size(), 1u);
  EXPECT_EQ(application->statusBar().items().front()->button().toolTip, "Palewick");
  SimUIDriver driver(desktop, *application);
  ASSERT_TRUE(driver.openStatusMenu());
  EXPECT_FALSE(driver.menuItems().empty());
}

TEST_F(PalewickCopiesTest, EveryTerminationShutsDownOnceAndAKillOrRestartNever) {
  struct Case {
    const char* name;
    std::function<void(PalewickCopiesTest&)> end;
    State state;
  };
  const Case cases[] = {
      {"Quit Palewick in the status menu",
       [](PalewickCopiesTest& t) {
         SimUIDriver driver(t.desktop, *t.copies.application("palewick"));
         ASSERT_TRUE(driver.chooseMenuItem({"Quit Palewick"}));
       },
       State::quit},
      {"palewick quit", [](PalewickCopiesTest& t) { t.copies.quit(t.run, "palewick"); },
       State::quit},
      {"power-off",
       [](PalewickCopiesTest& t) {
         t.desktop.powerOff();
         t.desktop.advance(1);
       },
       State::quit},
      {"palewick kill", [](PalewickCopiesTest& t) { t.copies.kill(t.run, "palewick"); },
       State::killed},
      {"reboot", [](PalewickCopiesTest& t) { t.desktop.reboot(); }, State::killed},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    if (desktop.files().exists("/data/history.json"))
      desktop.files().removeFile("/data/history.json");
    const auto& copy = start();
    ASSERT_EQ(copy.state, State::running);
    const ClientId client = copy.client;
    each.end(*this);
    desktop.settle();
    EXPECT_EQ(copy.state, each.state);
    EXPECT_EQ(desktop.client(client), nullptr) << "the copy ended";
    EXPECT_EQ(copy.delegate, nullptr);
    const bool shutDown = each.state == State::quit;
    EXPECT_EQ(count(*SimUI::of(desktop).application(client), "will terminate"), shutDown ? 1 : 0);
    EXPECT_EQ(desktop.files().exists("/data/history.json"), shutDown)
        << "the controller stops only at a shut-down";
  }
}

TEST(AlertCommandsTest, TheAlertIsAnsweredBeforeItOpensAndCheckedAsShown) {
  const std::string two = "start 2025-03-10 09:00:00 Europe/Berlin\npalewick start data /d\n";
  struct Case {
    std::string scenario;
    int status;
    std::string out;  // a part of the report
  };
  const Case cases[] = {
      {two + "palewick copy2 dismiss-alert\npalewick copy2 start\nexpect palewick copy2 refused\n"
             "expect palewick copy2 alert \"Palewick is already running\" "
             "\"Look for it in the menu bar.\" count 1\n"
             "expect palewick alert \"Palewick is already running\" count 0\n",
       0, "all checks passed"},
      {two + "palewick copy2 start\n", 1,
       "<stdin>:3: could not run `palewick copy2 start`: alert \"Palewick is already running\" "
       "opened and no answer was given"},
      {two + "palewick copy2 dismiss-alert \"Cancel\"\npalewick copy2 start\n", 1,
       "has no button \"Cancel\""},
      {two + "palewick copy2 dismiss-alert \"OK\"\npalewick copy2 start\n"
             "expect palewick copy2 alert \"Palewick is already running\" \"Elsewhere.\"\n",
       1,
       "saw 0 matching alerts among \"Palewick is already running\" \"Look for it in the menu "
       "bar.\""},
      {"expect palewick copy2 alert \"x\"\n", 1, "the copy copy2 never started"},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.scenario);
    std::istringstream input(each.scenario);
    std::ostringstream out, errors;
    const int status = runScenarioProgram({"-"}, input, out, errors, addPalewickCommands);
    EXPECT_EQ(status, each.status) << out.str() << errors.str();
    EXPECT_NE(out.str().find(each.out), std::string::npos) << out.str();
  }
}

}  // namespace
}  // namespace palewick
