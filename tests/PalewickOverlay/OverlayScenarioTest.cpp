// The overlay commands and checks of the scenario language, with a test copy of the
// application that lays overlays when told to (`overlay W`).

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "OverlayFollower.h"
#include "Platform/Sim/ScenarioProgram.h"
#include "Platform/Sim/SimDesktop.h"

namespace palewick {
namespace {

struct OverlayCopy {
  ClientId client = 0;
  std::shared_ptr<Follower> follower;
};

void addOverlayCommand(ScenarioCommands& commands) {
  commands.add("overlay", "W", [](ScenarioReader& in) -> ScenarioAction {
    const std::string alias = in.alias("window");
    return [=](ScenarioRun& run) {
      auto& copy = run.state<OverlayCopy>();
      if (copy.follower == nullptr) {
        SimClient& client = run.desktop().addClient();
        PlatformServices& services = client.services();
        copy.client = client.id();
        copy.follower = std::make_shared<Follower>(services.dynamicLoader, services.objectRuntime,
                                                   services.windowMaker, services.windowServer);
        run.desktop().runLoop().post(copy.client, 0, [&copy] {
          WindowEvents::setHandler(copy.follower);
          copy.follower->start();
        });
      }
      const auto window = static_cast<std::uint32_t>(run[alias]);
      run.desktop().runLoop().post(copy.client, 0, [&copy, window] { copy.follower->lay(window); });
    };
  });
}

struct Outcome {
  int status;
  std::string out;
  std::string errors;
};

Outcome run(const std::string& text) {
  std::istringstream input(text);
  std::ostringstream out, errors;
  const int status = runScenarioProgram({"-"}, input, out, errors, addOverlayCommand);
  return {status, out.str(), errors.str()};
}

const char* const world =
    "screen 0 0 320 192\n"
    "launch com.google.Chrome as chrome\n"
    "window chrome w1 at 0,0 size 160x96 tab https://www.youtube.com/\n"
    "window chrome w2 at 160,0 size 160x96 tab https://example.com/\n";

TEST(OverlayScenarioTest, OverlaysGrayTheirWindowsAndFollowThemUntilTheyHide) {
  const std::filesystem::path picture =
      std::filesystem::path(::testing::TempDir()) / "overlay-scenario.png";
  std::filesystem::remove(picture);
  const Outcome outcome = run(std::string(world) +
                              "expect color w1; expect color w2; expect overlays 0\n"
                              "overlay w1\n"
                              "expect gray w1; expect color w2; expect overlays 1\n"
                              "drag w1 40,60 steps 4\n"
                              "expect gray w1\n"
                              "picture " +
                              picture.string() +
                              "\n"
                              "wsevent 816 w1 data short; wsevent 804 w1 data none\n"
                              "expect overlays 1\n"
                              "space 2; space 1\n"
                              "expect color w1\n"
                              "show\n"
                              "minimize w2; wsevent 816 w1\n"
                              "expect overlays 0; expect color w1\n");
  EXPECT_EQ(outcome.status, 0) << outcome.out << outcome.errors;
  EXPECT_TRUE(std::filesystem::exists(picture));
  EXPECT_NE(outcome.out.find("screen 1 (320x192)\n"), std::string::npos) << outcome.out;
  EXPECT_NE(outcome.out.find("A  100  w1  www.youtube.com  https://www.youtube.com/  gray 0%\n"),
            std::string::npos)
      << outcome.out;
}

TEST(OverlayScenarioTest, FailedLooksChecksSayWhatTheWindowShows) {
  const Outcome outcome = run(std::string(world) +
                              "overlay w1\n"
                              "expect color w1\n"
                              "expect gray w2\n"
                              "minimize w2; expect color w2\n"
                              "expect overlays 2\n");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_NE(outcome.out.find("saw gray 100% of its pixels"), std::string::npos) << outcome.out;
  EXPECT_NE(outcome.out.find("saw gray 0% of its pixels"), std::string::npos) << outcome.out;
  EXPECT_NE(outcome.out.find("saw the window shows no pixel"), std::string::npos) << outcome.out;
  EXPECT_NE(outcome.out.find("saw 1 own windows"), std::string::npos) << outcome.out;
}

TEST(OverlayScenarioTest, MissingBridgeOrBackdropMeansNoGray) {
  for (const char* knob :
       {"skylight missing", "skylight missing SLSGetWindowBounds", "backdrop missing",
        "backdrop not-layer", "backdrop no-filter", "backdrop filter-fails-from 2"}) {
    SCOPED_TRACE(knob);
    const bool noBounds = std::string(knob).find("skylight") == 0;
    // Without the bridge's bounds the test copy cannot place an overlay; only the backdrop's
    // knobs are laid.
    const Outcome outcome = run(std::string(world) + knob + "\n" +
                                (noBounds ? "" : "overlay w1\n") + "expect color w1\n");
    EXPECT_EQ(outcome.status, 0) << outcome.out << outcome.errors;
  }
}

TEST(OverlayScenarioTest, MistakesInOverlayCommandsAreRefused) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"skylight missing SLSNothing", "<stdin>:1:18: expected `SLSMainConnectionID` or"},
      {"backdrop filter-fails-from 0", "<stdin>:1:28: expected a call number from 1"},
      {"wsevent 806 nowhere", "<stdin>:1:13: expected the name of a window given earlier"},
      {"wsevent 806 101 data long", "<stdin>:1:22: expected `none` or `short`, found `long`"},
      {"picture out.jpg", "<stdin>:1:9: expected a file name ending in .png"},
  };
  for (const Case& c : cases) {
    const Outcome outcome = run(c.text);
    EXPECT_EQ(outcome.status, 2) << c.text;
    EXPECT_NE(outcome.errors.find(c.error), std::string::npos) << outcome.errors;
  }
}

}  // namespace
}  // namespace palewick
