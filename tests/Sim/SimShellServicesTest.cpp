#include "Platform/Sim/SimShellServices.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include <sstream>

#include "Platform/PlatformError.h"
#include "Platform/Sim/ScenarioProgram.h"
#include "Platform/Sim/SimDesktop.h"
#include "Support/Sandbox.h"

namespace palewick {
namespace {

namespace fs = std::filesystem;

const fs::path lockFile = "/Users/user/Library/Application Support/Palewick/.palewick.lock";

// Takes the single-copy lock as the application does; true when this copy now holds it.
bool takesTheLock(SimClient& copy) {
  FileLocks& locks = copy.services().fileLocks;
  locks.createFolder(lockFile.parent_path());
  int error = 0;
  const int fd = locks.openForLocking(lockFile, error);
  if (fd < 0) return false;
  if (locks.lockExclusiveNonBlocking(fd) != 0) {
    locks.close(fd);
    return false;
  }
  return true;
}

SimClient::Options copyOf(std::optional<std::string> bundleIdentifier, std::string name,
                          fs::path bundleURL = "/Applications/Palewick.app",
                          std::optional<std::string> updaterRefusal = std::nullopt) {
  SimClient::Options options;
  options.bundleIdentifier = std::move(bundleIdentifier);
  options.name = std::move(name);
  options.bundleURL = std::move(bundleURL);
  options.updaterRefusal = std::move(updaterRefusal);
  return options;
}

class SimShellServicesTest : public ::testing::Test {
 protected:
  SimShellServicesTest() { desktop.start(Date(780000000), 3600, "UTC"); }
  SimDesktop desktop;
};

TEST_F(SimShellServicesTest, DefaultsOutliveTheCopyThatSetThemAndStayInTheirDomain) {
  SimClient& first = desktop.addClient();
  first.services().defaults.set("SettingsPage", {std::string("stats")});
  first.services().defaults.set("SetupSeen", {true});
  desktop.endClient(first.id());

  SimClient& restarted = desktop.addClient();
  EXPECT_EQ(restarted.services().defaults.stringForKey("SettingsPage"), "stats");
  EXPECT_TRUE(restarted.services().defaults.boolForKey("SetupSeen"));

  SimClient& other = desktop.addClient(copyOf("org.other", "Other"));
  EXPECT_EQ(other.services().defaults.object("SettingsPage"), std::nullopt);
  SimClient& bare = desktop.addClient(copyOf(std::nullopt, "palewick"));
  bare.services().defaults.set("SetupSeen", {std::int64_t{7}});
  EXPECT_EQ(desktop.shell().defaults().domain("palewick").at("SetupSeen"),
            plist::Value{std::int64_t{7}});

  // A value of the wrong type, as a user or another version might leave it.
  desktop.shell().defaults().put(SimMainBundle::defaultIdentifier, "SettingsPage",
                                 {std::int64_t{7}});
  EXPECT_EQ(restarted.services().defaults.object("SettingsPage"), plist::Value{std::int64_t{7}});
}

TEST_F(SimShellServicesTest, DefaultsAndLoginItemsKeptInFilesAreThoseOfTheNextWorld) {
  testing::Sandbox sandbox;
  using Status = LoginItemService::Status;
  for (const Status status :
       {Status::enabled, Status::requiresApproval, Status::notFound, Status::notRegistered}) {
    SCOPED_TRACE(static_cast<int>(status));
    const fs::path folder = sandbox / std::to_string(static_cast<int>(status));
    {
      FileUserDefaults defaults(folder / "app.plist");
      FileUserDefaults items(folder / "items.plist");
      SimDesktop world;
      world.shell().defaults().put("com.palewick.Palewick", "SetupSeen", {false});
      world.shell().defaults().keepInFile("com.palewick.Palewick", &defaults);
      EXPECT_EQ(world.shell().defaults().domain("com.palewick.Palewick").count("SetupSeen"), 0u)
          << "what memory held is not the file's";
      world.addClient().services().defaults.set("SetupSeen", {true});
      world.shell().loginItem("com.palewick.Palewick").setStatus(Status::enabled);
      world.shell().keepLoginItemsInFile(&items);
      world.shell().loginItem("com.palewick.Palewick").setStatus(status);
      world.shell().loginItem("org.other").registerApp();
    }
    FileUserDefaults defaults(folder / "app.plist");
    FileUserDefaults items(folder / "items.plist");
    SimDesktop next;
    next.shell().keepLoginItemsInFile(&items);
    next.shell().defaults().keepInFile("com.palewick.Palewick", &defaults);
    EXPECT_TRUE(next.addClient().services().defaults.boolForKey("SetupSeen"));
    EXPECT_EQ(next.shell().loginItem("com.palewick.Palewick").status(), status);
    EXPECT_EQ(next.shell().loginItem("org.other").status(), Status::enabled);
    EXPECT_EQ(next.shell().loginItem("org.unknown").status(), Status::notRegistered);
  }
}

TEST_F(SimShellServicesTest, ACopysLockEndsHoweverTheCopyEnds) {
  struct Case {
    const char* what;
    std::function<void(SimDesktop&, SimClient&)> end;
  };
  const Case cases[] = {
      {"killed", [](SimDesktop& d, SimClient& c) { d.endClient(c.id()); }},
      {"a power-off",
       [](SimDesktop& d, SimClient&) {
         d.powerOff();
         d.advance(SimDesktop::powerOffDelay);
       }},
      {"a reboot", [](SimDesktop& d, SimClient&) { d.reboot(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SimClient& first = desktop.addClient();
    ASSERT_TRUE(takesTheLock(first));
    const std::int32_t firstPid = first.pid();
    SimClient& second = desktop.addClient();
    EXPECT_FALSE(takesTheLock(second));
    desktop.endClient(second.id());

    c.end(desktop, first);
    EXPECT_EQ(desktop.shell().fileLocks().openDescriptors(firstPid), 0U);
    SimClient& next = desktop.addClient();
    EXPECT_TRUE(takesTheLock(next));
    desktop.endClient(next.id());
  }
}

TEST_F(SimShellServicesTest,
       EachCopyHasTheBundleAndUpdaterItsOptionsGiveAndSharesItsAppsLoginItem) {
  SimClient& installed = desktop.addClient();
  EXPECT_EQ(installed.services().mainBundle.bundleIdentifier(), "com.palewick.Palewick");
  EXPECT_EQ(installed.services().mainBundle.bundleURL(), "/Applications/Palewick.app");
  EXPECT_EQ(installed.process()->bundleURL(), fs::path("/Applications/Palewick.app"));
  installed.services().loginItems.registerApp();

  SimClient& elsewhere = desktop.addClient(copyOf(SimMainBundle::defaultIdentifier, "Palewick",
                                                  "/Volumes/Stick/Palewick.app", "no feed"));
  EXPECT_EQ(elsewhere.services().mainBundle.bundleURL(), "/Volumes/Stick/Palewick.app");
  EXPECT_EQ(elsewhere.services().loginItems.status(), LoginItemService::Status::enabled)
      << "one login item per application";
  try {
    elsewhere.services().updater.startUpdater();
    ADD_FAILURE() << "the updater started";
  } catch (const PlatformError& error) {
    EXPECT_STREQ(error.what(), "no feed");
  }
  installed.services().updater.startUpdater();
  EXPECT_TRUE(installed.shell().updater().started());

  SimClient& bare = desktop.addClient(copyOf(std::nullopt, "palewick", "/build"));
  EXPECT_EQ(bare.services().mainBundle.bundleIdentifier(), std::nullopt);
  const auto info = bare.services().mainBundle.infoDictionary();
  ASSERT_TRUE(info);
  EXPECT_FALSE(info->contains("CFBundleIdentifier"));
  EXPECT_EQ(bare.services().loginItems.status(), LoginItemService::Status::notRegistered);

  desktop.shell().refuseUpdaters("the updater is switched off");
  SimClient& later = desktop.addClient();
  EXPECT_THROW(later.services().updater.startUpdater(), PlatformError);
  later.services().updater.checkForUpdates(nullptr);
  EXPECT_EQ(later.shell().updater().checks().size(), 1U);
}

TEST_F(SimShellServicesTest, ARebootEndsEveryProcessAndStartsTheUptimeAgainKeepingTheWorld) {
  desktop.install("com.apple.Safari", "Safari");
  SimDesktop::Launch launch;
  launch.bundleIdentifier = "com.apple.Safari";
  const auto safari = desktop.launch(launch);
  const auto window = desktop.windowServer().open(
      {.ownerPID = safari->processIdentifier(), .bounds = Rect{{0, 0}, {800, 600}}});
  SimClient& copy = desktop.addClient();
  bool terminated = false;
  copy.setTerminationHandler([&terminated] { terminated = true; });
  copy.services().defaults.set("SetupSeen", {true});
  copy.services().loginItems.registerApp();
  desktop.files().createFolder("/data");
  desktop.files().writeFileAtomically("/data/rules.json", "{}");
  std::vector<std::string> ran;
  desktop.runLoop().post(desktopClient, 10, [&ran] { ran.push_back("desktop work"); });
  copy.services().runLoop.afterDelay(10, [&ran] { ran.push_back("the copy's work"); });

  desktop.advance(5);
  const Date rebootedAt = desktop.clocks().now();
  desktop.reboot();
  EXPECT_FALSE(terminated) << "a reboot does not ask";
  EXPECT_TRUE(desktop.clients().empty());
  EXPECT_TRUE(safari->isTerminated());
  EXPECT_EQ(desktop.windowServer().window(window), nullptr) << "its windows closed";
  EXPECT_EQ(desktop.clocks().bootTime(), rebootedAt);
  EXPECT_EQ(desktop.clocks().uptime(), 0);

  desktop.advance(5);
  EXPECT_EQ(desktop.clocks().uptime(), 5);
  EXPECT_EQ(ran, std::vector<std::string>{"desktop work"}) << "due on the awake clock";
  EXPECT_TRUE(desktop.workspace().runningApplications().empty());

  SimClient& next = desktop.addClient();
  EXPECT_EQ(next.services().environment.secondsSinceBoot(), 5);
  EXPECT_EQ(next.services().environment.bootTime(), rebootedAt);
  EXPECT_TRUE(next.services().defaults.boolForKey("SetupSeen"));
  EXPECT_EQ(next.services().loginItems.status(), LoginItemService::Status::enabled);
  EXPECT_EQ(desktop.files().readFile("/data/rules.json"), "{}");
  EXPECT_TRUE(desktop.workspace().installed("com.apple.Safari"));
}

TEST(ShellCommandsTest, ValuesKeepTheirTypeAndAFailedCheckShowsWhatItSaw) {
  std::istringstream input("defaults set SettingsPage 7\ndefaults set SetupSeen maybe\n");
  std::ostringstream out, errors;
  EXPECT_EQ(runScenarioProgram({"-"}, input, out, errors), 2);
  EXPECT_EQ(errors.str(),
            "<stdin>:2:24: expected true, false, a number or a quoted text, found `maybe`\n");

  std::istringstream checks(
      "defaults set SettingsPage 7\n"
      "expect default SettingsPage \"7\"\n"
      "defaults set Scale 2.0; expect default Scale 2\n"
      "expect login-item enabled\n"
      "expect default SetupSeen true\n");
  std::ostringstream report;
  EXPECT_EQ(runScenarioProgram({"-"}, checks, report, errors), 1);
  EXPECT_EQ(report.str(),
            "<stdin>:2: check failed: expect default SettingsPage \"7\"\n  saw 7 (integer)\n"
            "<stdin>:3: check failed: expect default Scale 2\n  saw 2 (real)\n"
            "<stdin>:4: check failed: expect login-item enabled\n  saw not-registered\n"
            "<stdin>:5: check failed: expect default SetupSeen true\n  saw absent\n"
            "4 checks failed\n");
}

}  // namespace
}  // namespace palewick
