#include "PalewickApp/LoginItem.h"

#include <gtest/gtest.h>

#include "Platform/Sim/SimLoginItemService.h"
#include "Platform/Sim/SimMainBundle.h"
#include "Platform/Sim/SimUserDefaults.h"
#include "Support/FakeEnvironment.h"
#include "Support/RecordingLog.h"

namespace palewick {
namespace {

namespace fs = std::filesystem;
using Status = LoginItemService::Status;

TEST(LoginItemTest, OnlyACopyInAnApplicationsFolderOfThisMachineOrUserIsAvailable) {
  struct Case {
    const char* what;
    std::optional<std::string> identifier;
    fs::path location;
    std::optional<fs::path> home;
    bool available;
  };
  const Case cases[] = {
      {"/Applications", "com.palewick", "/Applications/Palewick.app", "/Users/ann", true},
      {"trailing separator", "com.palewick", "/Applications/Palewick.app/", "/Users/ann", true},
      {"dot segments", "com.palewick", "/Applications/./Sub/../Palewick.app", "/Users/ann", true},
      {"the user's Applications", "com.palewick", "/Users/ann/Applications/Palewick.app",
       "/Users/ann/", true},
      {"another user's Applications", "com.palewick", "/Users/bob/Applications/Palewick.app",
       "/Users/ann", false},
      {"another volume", "com.palewick", "/Volumes/X/Applications/Palewick.app", "/Users/ann",
       false},
      {"a folder inside /Applications", "com.palewick", "/Applications/Tools/Palewick.app",
       "/Users/ann", false},
      {"a build folder", "com.palewick", "/Users/ann/src/palewick/build/Palewick.app", "/Users/ann",
       false},
      {"no bundle identifier", std::nullopt, "/Applications/Palewick.app", "/Users/ann", false},
      {"no home folder", "com.palewick", "/Users/ann/Applications/Palewick.app", std::nullopt,
       false},
  };
  for (const Case& c : cases) {
    SimMainBundle bundle;
    bundle.setBundleIdentifier(c.identifier);
    bundle.setBundleURL(c.location);
    FakeEnvironment environment;
    environment.setHomeFolder(c.home);
    EXPECT_EQ(LoginItem::isAvailable(bundle, environment), c.available) << c.what;
  }
}

// One installed copy, launched again and again over the world's defaults and login items.
class LoginItemLaunchTest : public ::testing::Test {
 protected:
  LoginItemLaunchTest() { environment.setHomeFolder("/Users/ann"); }

  void launch() {
    SimUserDefaults defaults(world, "com.palewick");
    LoginItem::registerOnFirstLaunchIfInstalled(bundle, environment, service, defaults, log);
  }
  bool registered() {
    return SimUserDefaults(world, "com.palewick").boolForKey("RegisteredAsLoginItem");
  }

  SimMainBundle bundle;
  FakeEnvironment environment;
  SimLoginItemService service;
  SimDefaultsStore world;
  RecordingLog log;
};

TEST_F(LoginItemLaunchTest, FirstLaunchRegistersOnceAndARemovedItemStaysRemoved) {
  launch();
  EXPECT_EQ(service.status(), Status::enabled);
  EXPECT_TRUE(registered());

  service.userRemoves();
  launch();
  launch();
  EXPECT_EQ(service.registerCalls(), 1);
  EXPECT_EQ(service.status(), Status::notRegistered);
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(LoginItemLaunchTest, AnAlreadyEnabledItemIsOnlyRemembered) {
  service.setStatus(Status::enabled);
  launch();
  EXPECT_EQ(service.registerCalls(), 0);
  EXPECT_TRUE(registered());
}

TEST_F(LoginItemLaunchTest, ARegistrationWaitingForApprovalCounts) {
  service.setRequiresApproval(true);
  launch();
  EXPECT_EQ(service.status(), Status::requiresApproval);
  EXPECT_TRUE(registered());
  EXPECT_EQ(service.paneOpenings(), 0);
}

TEST_F(LoginItemLaunchTest, AFailedRegistrationIsLoggedAndTriedAgainAtTheNextLaunch) {
  service.failRegistering("The operation couldn’t be completed.");
  launch();
  EXPECT_EQ(log.lines(),
            std::vector<std::string>{"Palewick could not be added to login items: The operation "
                                     "couldn’t be completed."});
  EXPECT_FALSE(registered());

  service.failRegistering(std::nullopt);
  launch();
  EXPECT_EQ(service.registerCalls(), 2);
  EXPECT_EQ(service.status(), Status::enabled);
  EXPECT_TRUE(registered());
  EXPECT_EQ(log.lines().size(), 1U);
}

TEST_F(LoginItemLaunchTest, ACopyThatIsNotInstalledIsNeverRegistered) {
  bundle.setBundleURL("/Volumes/X/Applications/Palewick.app");
  launch();
  EXPECT_EQ(service.registerCalls(), 0);
  EXPECT_EQ(service.status(), Status::notRegistered);
  EXPECT_FALSE(SimUserDefaults(world, "com.palewick").object("RegisteredAsLoginItem"));
}

TEST_F(LoginItemLaunchTest, AWrongTypedRememberedValueReadsAsTheSystemReadsIt) {
  world.put("com.palewick", "RegisteredAsLoginItem", {std::string("no")});
  launch();
  EXPECT_EQ(service.registerCalls(), 1);
  EXPECT_TRUE(registered());
}

TEST(LoginItemSetEnabledTest, OpensTheSettingsWhenTheStatusIsNotWhatWasAsked) {
  struct Case {
    const char* what;
    Status before;
    bool requiresApproval;
    std::optional<std::string> failure;
    bool on;
    Status after;
    int paneOpenings;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"on", Status::notRegistered, false, std::nullopt, true, Status::enabled, 0, {}},
      {"on, approval needed",
       Status::notRegistered,
       true,
       std::nullopt,
       true,
       Status::requiresApproval,
       1,
       {}},
      {"off", Status::enabled, false, std::nullopt, false, Status::notRegistered, 0, {}},
      {"on fails",
       Status::notRegistered,
       false,
       "Not permitted",
       true,
       Status::notRegistered,
       1,
       {"Open at Login could not be changed: Not permitted"}},
      {"off fails",
       Status::enabled,
       false,
       "Not permitted",
       false,
       Status::enabled,
       1,
       {"Open at Login could not be changed: Not permitted"}},
      {"off fails while not enabled",
       Status::requiresApproval,
       false,
       "Not permitted",
       false,
       Status::requiresApproval,
       0,
       {"Open at Login could not be changed: Not permitted"}},
  };
  for (const Case& c : cases) {
    SimLoginItemService service;
    service.setStatus(c.before);
    service.setRequiresApproval(c.requiresApproval);
    service.failRegistering(c.failure);
    service.failUnregistering(c.failure);
    RecordingLog log;
    LoginItem::setEnabled(c.on, service, log);
    EXPECT_EQ(service.status(), c.after) << c.what;
    EXPECT_EQ(service.paneOpenings(), c.paneOpenings) << c.what;
    EXPECT_EQ(log.lines(), c.lines) << c.what;
  }
}

}  // namespace
}  // namespace palewick
