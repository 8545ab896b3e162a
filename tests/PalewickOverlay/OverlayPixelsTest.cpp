// Gray overlays on the simulated desktop, seen through its compositor: what a person looking at
// the screen would see, and where clicks go, as overlays are laid over windows and follow them
// through window-server events.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "OverlayFollower.h"
#include "PalewickOverlay/WindowEvents.h"
#include "Platform/Sim/SimCompositor.h"
#include "Platform/Sim/SimDesktop.h"
#include "Platform/Sim/SimDynamicLoader.h"
#include "Platform/Sim/SimLayerRuntime.h"
#include "Platform/Sim/SimOwnWindows.h"
#include "Platform/Sim/SimSkyLight.h"
#include "Platform/Sim/SimWindowServer.h"

namespace palewick {
namespace {

using Number = SimWindowServer::WindowNumber;

class OverlayPixelsTest : public ::testing::Test {
 protected:
  struct Copy {
    SimClient& client;
    std::shared_ptr<Follower> follower;
    DynamicLoader& loader = client.services().dynamicLoader;
    WindowMaker* maker = &client.services().windowMaker;
  };

  OverlayPixelsTest() {
    server.addScreen(Rect(0, 0, 800, 600));
    compositor.setLooks([](Number window) {
      return SimCompositor::Look{"w" + std::to_string(window),
                                 "https://site" + std::to_string(window) + ".example/"};
    });
  }

  Copy& addCopy() {
    SimClient& client = desktop.addClient();
    auto copy = std::make_unique<Copy>(Copy{client, nullptr});
    copy->follower = std::make_shared<Follower>(copy->loader, client.services().objectRuntime,
                                                *copy->maker, client.services().windowServer);
    Copy& added = *copy;
    copies.push_back(std::move(copy));
    as(added, [&added] {
      WindowEvents::setHandler(added.follower);
      added.follower->start();
    });
    return added;
  }

  // Runs `work` as a task of the copy, then what it leads to.
  void as(Copy& copy, std::function<void()> work) {
    desktop.runLoop().post(copy.client.id(), 0, std::move(work));
    desktop.settle();
  }

  // Every pixel `grayWindow` paints is gray, every pixel of another window is its own color.
  void expectOnlyGray(Number grayWindow) {
    std::size_t grayPixels = 0, wrong = 0;
    for (const SimCompositor::Picture& picture : compositor.composite()) {
      for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
          const std::size_t at = picture.at(x, y);
          const Number window = picture.windows[at];
          if (window == SimCompositor::wallpaper) continue;
          const Rgb pixel = picture.pixels[at];
          if (window == grayWindow) {
            grayPixels += pixel.isGray() ? 1 : 0;
            wrong += pixel.isGray() ? 0 : 1;
            continue;
          }
          const Rect bounds = server.window(window)->bounds;
          const Rgb own =
              compositor.paint(window, {x + 0.5 - bounds.origin.x, y + 0.5 - bounds.origin.y});
          wrong += (pixel == own && !pixel.isGray()) ? 0 : 1;
        }
      }
    }
    EXPECT_EQ(wrong, 0U);
    EXPECT_GT(grayPixels, 0U);
    EXPECT_DOUBLE_EQ(compositor.grayShare(grayWindow), 1.0);
  }

  SimDesktop desktop;
  SimWindowServer& server = desktop.windowServer();
  SimSkyLight& bridge = *desktop.find<SimSkyLight>();
  SimOwnWindows& ownWindows = *desktop.find<SimOwnWindows>();
  SimCompositor compositor{server, &ownWindows};
  std::vector<std::unique_ptr<Copy>> copies;
};

TEST_F(OverlayPixelsTest, AnOverlayGraysItsWindowAndNothingElseAndFollowsItWhenItMoves) {
  const Number behind = server.open({.ownerPID = 501, .bounds = Rect(20, 20, 300, 200)});
  const Number target = server.open({.ownerPID = 501, .bounds = Rect(100, 80, 400, 300)});
  const Number front = server.open({.ownerPID = 502, .bounds = Rect(420, 300, 300, 250)});
  Copy& copy = addCopy();
  as(copy, [&] { copy.follower->lay(target); });
  EXPECT_DOUBLE_EQ(compositor.grayShare(behind), 0.0);
  EXPECT_DOUBLE_EQ(compositor.grayShare(front), 0.0);
  expectOnlyGray(target);

  server.move(target, {60.5, 150});
  EXPECT_LT(compositor.grayShare(target), 1.0);  // until the event runs
  desktop.settle();
  expectOnlyGray(target);
  for (int step = 1; step <= 5; ++step)
    server.move(target, {60.5 + step * 20.0, 150 - step * 10.0});
  server.resize(target, {500, 350});
  desktop.settle();
  expectOnlyGray(target);
  const auto* overlay = dynamic_cast<const SimOwnWindow*>(copy.follower->overlays[target].get());
  EXPECT_EQ(server.window(static_cast<Number>(overlay->windowNumber()))->bounds,
            server.window(target)->bounds);

  // Raised above the window in front, the overlay is raised with it.
  server.raise(target);
  desktop.settle();
  expectOnlyGray(target);
  EXPECT_EQ(copy.follower->handled.back(), (std::pair<std::uint32_t, std::int64_t>{808, target}));
}

TEST_F(OverlayPixelsTest, AClickOnAnOverlaidWindowReachesIt) {
  const Number target = server.open({.ownerPID = 501, .bounds = Rect(100, 80, 400, 300)});
  Copy& copy = addCopy();
  as(copy, [&] { copy.follower->lay(target); });
  EXPECT_EQ(compositor.clickAt({300, 200}), target);
  EXPECT_EQ(compositor.clickAt({50, 50}), std::nullopt);  // the wallpaper
  // A window that takes clicks would catch it.
  const auto catching = copy.maker->makeWindow(Rect(0, 0, 800, 600), 0, 2, false);
  catching->orderWindow(WindowOrderingMode::above, target);
  EXPECT_EQ(compositor.clickAt({300, 200}), static_cast<Number>(catching->windowNumber()));
}

TEST_F(OverlayPixelsTest, ASpaceChangeDisarmsOverlaysUntilTheyAreRearmed) {
  const Number target = server.open({.ownerPID = 501, .bounds = Rect(100, 80, 400, 300)});
  Copy& copy = addCopy();
  as(copy, [&] { copy.follower->lay(target); });
  server.setActiveSpace(2);
  server.setActiveSpace(1);
  EXPECT_DOUBLE_EQ(compositor.grayShare(target), 0.0);
  as(copy, [&] { copy.follower->grayOverlay.rearm(*copy.follower->overlays[target]); });
  expectOnlyGray(target);

  ownWindows.setSpaceChangeDisarms(false);
  server.setActiveSpace(2);
  server.setActiveSpace(1);
  EXPECT_DOUBLE_EQ(compositor.grayShare(target), 1.0);
}

TEST_F(OverlayPixelsTest, NoGrayWithoutAnEffectiveBackdrop) {
  struct Case {
    const char* name;
    std::function<void(SimLayerRuntime&)> knob;
  };
  const Case cases[] = {
      {"backdrop missing",
       [](SimLayerRuntime& r) { r.setBackdrop(SimLayerRuntime::Backdrop::missing); }},
      {"no instance", [](SimLayerRuntime& r) { r.setNoBackdropInstance(true); }},
      {"filter fails after the test", [](SimLayerRuntime& r) { r.setFilterFailsFrom(2); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimLayerRuntime knobs;
    c.knob(knobs);
    const Number target = server.open({.ownerPID = 501, .bounds = Rect(100, 80, 400, 300)});
    Copy& copy = addCopy();
    Follower plain(copy.loader, knobs, *copy.maker, server);
    as(copy, [&] { plain.lay(target); });
    EXPECT_DOUBLE_EQ(compositor.grayShare(target), 0.0);
    server.close(target);
  }
}

TEST_F(OverlayPixelsTest, EventsReachOnlyTheCopyThatAskedForThatWindow) {
  const Number first = server.open({.ownerPID = 501, .bounds = Rect(0, 0, 100, 100)});
  const Number second = server.open({.ownerPID = 501, .bounds = Rect(200, 0, 100, 100)});
  const Number unrequested = server.open({.ownerPID = 501, .bounds = Rect(400, 0, 100, 100)});
  Copy& one = addCopy();
  Copy& two = addCopy();
  as(one, [&] { one.follower->lay(first); });
  as(two, [&] { two.follower->lay(second); });

  server.move(first, {10, 10});
  server.move(unrequested, {410, 10});
  server.minimize(second);
  desktop.settle();
  using Seen = std::vector<std::pair<std::uint32_t, std::int64_t>>;
  EXPECT_EQ(one.follower->handled, (Seen{{806, first}}));
  EXPECT_EQ(two.follower->handled, (Seen{{816, second}}));
  EXPECT_TRUE(two.follower->overlays.empty());
  EXPECT_DOUBLE_EQ(compositor.grayShare(first), 1.0);
}

TEST_F(OverlayPixelsTest, EventsWithoutDataOrAfterTheHandlerIsGoneAreIgnored) {
  const Number target = server.open({.ownerPID = 501, .bounds = Rect(0, 0, 100, 100)});
  Copy& copy = addCopy();
  as(copy, [&] { copy.follower->lay(target); });
  bridge.inject(804, target, SimSkyLight::EventData::none);
  bridge.inject(804, target, SimSkyLight::EventData::threeBytes);
  desktop.settle();
  EXPECT_TRUE(copy.follower->handled.empty());
  bridge.inject(808, 4242);  // a window nobody asked for, injected
  desktop.settle();
  EXPECT_EQ(copy.follower->handled.size(), 1U);

  const std::uint64_t before = bridge.eventsDelivered();
  copy.follower.reset();  // the overlays close with it
  EXPECT_EQ(ownWindows.all().size(), 0U);
  bridge.inject(806, target);
  desktop.settle();
  EXPECT_EQ(bridge.eventsDelivered(), before + 1);  // delivered, and ignored
}

TEST_F(OverlayPixelsTest, TheOverlaysOfACopyThatEndsCloseWithItsProcess) {
  const Number target = server.open({.ownerPID = 501, .bounds = Rect(0, 0, 100, 100)});
  Copy& copy = addCopy();
  as(copy, [&] { copy.follower->lay(target); });
  const auto overlay = copy.follower->overlays[target];
  const auto number = static_cast<Number>(overlay->windowNumber());
  desktop.endClient(copy.client.id());
  EXPECT_EQ(server.window(number), nullptr);
  EXPECT_TRUE(ownWindows.all().empty());
  EXPECT_DOUBLE_EQ(compositor.grayShare(target), 0.0);
  // The window objects outlive it without touching the world.
  const Number later =
      server.open({.ownerPID = 501, .bounds = Rect(0, 0, 10, 10), .number = number});
  overlay->orderWindow(WindowOrderingMode::above, target);
  copy.follower.reset();
  EXPECT_NE(server.window(later), nullptr);
  EXPECT_EQ(server.windows().front().number, later);
}

}  // namespace
}  // namespace palewick
