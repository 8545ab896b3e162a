#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "PalewickApp/GrayController.h"
#include "PalewickApp/GrayControllerInspection.h"
#include "Platform/Sim/SimBrowsers.h"
#include "Platform/Sim/SimDesktop.h"
#include "Support/CopyDesktop.h"
#include "Support/FailingFileSystem.h"
#include "Support/Sandbox.h"

namespace palewick {
namespace {

constexpr const char* chrome = "com.google.Chrome";
const std::filesystem::path data = "/data";
const std::filesystem::path rulesFile = data / "rules.json";

// A copy whose controller runs over rules listing youtube.com (gray at once), with Chrome
// showing it in one window. The rules file lives on `files`, which can be made to fail; the
// rest of the copy uses the desktop's files.
class GrayControllerActionsTest : public ::testing::Test {
 protected:
  GrayControllerActionsTest() {
    testing::startInBerlin(desktop);
    desktop.install(chrome, "Google Chrome");
    testing::openTab(desktop, *testing::launchBrowser(desktop, chrome), "https://www.youtube.com/");
    files.createFolder(data);
    desktop.files().createFolder(data);
    files.writeFileAtomically(
        rulesFile, testing::readFixture("../Scenarios/Fixtures/controller/gray-right-away.json"));
    client = &desktop.addClient();
    onMainThread([this] {
      PlatformServices& services = client->services();
      controller = std::make_unique<GrayController>(services, RuleStore(data, files, services.log));
      controller->start();
    });
    desktop.advance(1);
  }
  ~GrayControllerActionsTest() override { controller.reset(); }

  void onMainThread(std::function<void()> work) {
    client->services().runLoop.afterDelay(0, std::move(work));
    desktop.settle();
  }
  std::size_t lineCount() { return desktop.transcript().diagnostics(client->id()).size(); }

  SimDesktop desktop;
  FailingFileSystem files;
  SimClient* client = nullptr;
  std::unique_ptr<GrayController> controller;
};

// Every rule action writes the rules, then tells the settings window, then reads: the file
// holds the change and no reading has run yet when onRulesChange is called.
TEST_F(GrayControllerActionsTest, ARuleChangeIsWrittenAndAnnouncedBeforeItsReading) {
  struct Case {
    const char* name;
    std::function<void(GrayController&)> act;
    std::string written;  // a text the file holds when the announcement comes
    bool present = true;
  };
  const Case cases[] = {
      {"pin", [](GrayController& c) { c.setPin(SitePin::showInColor, c.rules().sites[0]); },
       "\"showInColor\""},
      {"add site", [](GrayController& c) { ASSERT_TRUE(c.addSite("example.com")); },
       "\"example.com\""},
      {"add app", [](GrayController& c) { ASSERT_TRUE(c.addApp("com.example.Editor", "Ed")); },
       "\"app:com.example.Editor\""},
      {"remove", [](GrayController& c) { c.removeSite(c.rules().sites[0]); }, "\"youtube.com\"",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int announced = 0;
    const auto readingsBefore = GrayControllerInspection(*controller).readingsStarted();
    controller->onRulesChange = [&] {
      ++announced;
      EXPECT_EQ(GrayControllerInspection(*controller).readingsStarted(), readingsBefore)
          << "read before the announcement";
      const std::string bytes = files.readFile(rulesFile);
      EXPECT_EQ(bytes.find(c.written) != std::string::npos, c.present) << bytes;
      EXPECT_EQ(controller->apps().rules().sites.size(), controller->rules().sites.size());
    };
    onMainThread([&] { c.act(*controller); });
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(GrayControllerInspection(*controller).readingsStarted(), readingsBefore + 1);
  }
}

// Refused and stale actions change nothing at all: no write, no announcement, no reading, no
// line.
TEST_F(GrayControllerActionsTest, ARefusedOrStaleRuleActionChangesNothing) {
  const SiteRule youtube = controller->rules().sites[0];
  const SiteRule gone = *controller->rules().app("com.example.Game");
  onMainThread([&] { controller->removeSite(gone); });
  const std::string bytes = files.readFile(rulesFile);
  int announced = 0;
  controller->onRulesChange = [&] { ++announced; };
  const auto readings = GrayControllerInspection(*controller).readingsStarted();
  const auto lines = lineCount();
  onMainThread([&] {
    EXPECT_FALSE(controller->addSite("youtube.com"));
    EXPECT_FALSE(controller->addSite("https://YouTube.com/watch"));
    EXPECT_FALSE(controller->addSite("not a host"));
    EXPECT_FALSE(controller->addApp("com.example.Game2", "  "));
    controller->setPin(SitePin::grayThisSite, gone);
  });
  EXPECT_EQ(files.readFile(rulesFile), bytes);
  EXPECT_EQ(announced, 0);
  EXPECT_EQ(GrayControllerInspection(*controller).readingsStarted(), readings);
  EXPECT_EQ(lineCount(), lines);
  EXPECT_EQ(controller->rules().sites.size(), 1U);
  EXPECT_EQ(controller->rules().sites[0].pin, youtube.pin);
}

// A failed write is not reported: the change is in force, the settings window is told, and the
// next successful write carries it.
TEST_F(GrayControllerActionsTest, AFailedWriteKeepsTheChangeForTheNextWrite) {
  const std::string before = files.readFile(rulesFile);
  files.fail(FailingFileSystem::Operation::write);
  int announced = 0;
  controller->onRulesChange = [&] { ++announced; };
  const auto lines = lineCount();
  onMainThread([&] { controller->setPin(SitePin::showInColor, controller->rules().sites[0]); });
  EXPECT_EQ(files.readFile(rulesFile), before);
  EXPECT_EQ(announced, 1);
  EXPECT_EQ(controller->rules().sites[0].pin, SitePin::showInColor);
  EXPECT_TRUE(GrayControllerInspection(*controller).overlays().empty())
      << "the pin is in force in the reading";
  EXPECT_EQ(lineCount(), lines + 2) << "the pin's line and the overlay's removal, nothing more";

  files.heal();
  onMainThread([&] { ASSERT_TRUE(controller->addSite("example.com")); });
  const std::string after = files.readFile(rulesFile);
  EXPECT_NE(after.find("\"showInColor\""), std::string::npos);
  EXPECT_NE(after.find("\"example.com\""), std::string::npos);
}

// A change whose write failed is written again at every full reading and at quit until a write
// succeeds; after that the readings write nothing more.
TEST_F(GrayControllerActionsTest, AnUnwrittenChangeIsWrittenAgainUntilAWriteSucceeds) {
  struct Case {
    const char* name;
    double failingFor;  // seconds of readings whose writes still fail
    bool quit;          // heal only for the quit, else for the next reading
  };
  const Case cases[] = {
      {"at the next reading", 0, false},
      {"after two failing readings", 10, false},
      {"at quit", 10, true},  // last: the controller stops
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = files.readFile(rulesFile);
    files.fail(FailingFileSystem::Operation::write, std::errc::io_error, rulesFile);
    onMainThread([&] { controller->setPin(SitePin::showInColor, controller->rules().sites[0]); });
    desktop.advance(c.failingFor);
    EXPECT_EQ(files.readFile(rulesFile), before);
    files.heal();
    if (c.quit) {
      onMainThread([&] { controller->stop(); });
    } else {
      desktop.advance(5);  // the backup timer's reading
    }
    EXPECT_NE(files.readFile(rulesFile).find("\"showInColor\""), std::string::npos);
    if (c.quit) break;

    // Written: later readings leave the file alone.
    files.writeFileAtomically(rulesFile, before);
    desktop.advance(10);
    EXPECT_EQ(files.readFile(rulesFile), before);
    onMainThread(
        [&] { controller->setPin(SitePin::followSettings, controller->rules().sites[0]); });
  }
}

// The one rules operation under each caller's policy. The status menu's actions keep a change
// whose write fails, or that a rules problem keeps from the file, in force; the settings window
// refuses both and changes nothing. Both refuse an app that may not be listed.
TEST_F(GrayControllerActionsTest, EachCallersPolicyDecidesWhatAFailedOrRefusedChangeLeaves) {
  using Outcome = RulesChange::Outcome;
  enum class Situation { writeFails, rulesProblem, refusedApp, fine };
  struct Case {
    const char* name;
    bool settings;
    Situation situation;
    Outcome outcome;
    bool inForce;  // the change is in force, announced and read
    bool written;
  };
  const Case cases[] = {
      {"menu, write fails", false, Situation::writeFails, Outcome::changed, true, false},
      {"settings, write fails", true, Situation::writeFails, Outcome::notWritten, false, false},
      {"menu, rules problem", false, Situation::rulesProblem, Outcome::changed, true, false},
      {"settings, rules problem", true, Situation::rulesProblem, Outcome::rulesProblem, false,
       false},
      {"menu, refused app", false, Situation::refusedApp, Outcome::appRefused, false, false},
      {"settings, refused app", true, Situation::refusedApp, Outcome::appRefused, false, false},
      {"menu, written", false, Situation::fine, Outcome::changed, true, true},
      {"settings, written", true, Situation::fine, Outcome::changed, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    controller.reset();
    files.heal();
    files.writeFileAtomically(
        rulesFile,
        c.situation == Situation::rulesProblem
            ? testing::readFixture("Rules/v4-newer.json")
            : testing::readFixture("../Scenarios/Fixtures/controller/gray-right-away.json"));
    onMainThread([this] {
      PlatformServices& services = client->services();
      controller = std::make_unique<GrayController>(services, RuleStore(data, files, services.log));
      controller->start();
    });
    desktop.advance(1);
    if (c.situation == Situation::writeFails) files.fail(FailingFileSystem::Operation::write);
    const std::string app =
        c.situation == Situation::refusedApp ? "com.apple.Safari" : "com.example.Editor";
    const std::string before = files.readFile(rulesFile);
    const RuleSet rulesBefore = controller->rules();
    const GrayControllerInspection inspect(*controller);
    const auto readings = inspect.readingsStarted();
    const auto announced = inspect.rulesChangesAnnounced();
    const auto lines = lineCount();

    RulesChange change;
    onMainThread([&] {
      change = controller->changeRules(
          [&](RuleSet& rules) { rules.addApp(app, "App"); },
          c.settings ? RulesPolicy::settings() : RulesPolicy::action("added an app"));
    });
    EXPECT_EQ(change.outcome, c.outcome);
    if (c.outcome == Outcome::appRefused) {
      EXPECT_EQ(change.refusal, "Browsers are covered site by site. Add the sites instead.");
    }
    EXPECT_EQ(controller->rules().app(app).has_value(), c.inForce);
    EXPECT_EQ(controller->apps().rules(), controller->rules());
    if (!c.inForce) {
      EXPECT_EQ(controller->rules(), rulesBefore);
    }
    EXPECT_EQ(inspect.rulesChangesAnnounced() - announced, c.inForce ? 1U : 0U);
    EXPECT_EQ(inspect.readingsStarted() - readings, c.inForce ? 1U : 0U);
    EXPECT_EQ(lineCount() > lines, c.inForce) << "the policy's line, only for a change in force";
    EXPECT_EQ(files.readFile(rulesFile).find(app) != std::string::npos, c.written);
    if (!c.written) {
      EXPECT_EQ(files.readFile(rulesFile), before);
    }
  }
}

}  // namespace
}  // namespace palewick
