#include "PalewickOverlay/Geometry.h"

#include <gtest/gtest.h>

#include <vector>

#include "Platform/Sim/SimWindowServer.h"
#include "Support/WindowPrinting.h"

namespace palewick {
namespace {

TEST(GeometryTest, FlipUsesThePrimaryScreensHeight) {
  struct Case {
    const char* name;
    std::vector<Rect> screens;  // primary first
    Rect quartz;
    Rect cocoa;
  };
  const Case cases[] = {
      {"no screen", {}, Rect(10, 100, 200, 50), Rect(10, -150, 200, 50)},
      {"one screen", {Rect(0, 0, 1512, 982)}, Rect(100, 80, 1200, 800), Rect(100, 102, 1200, 800)},
      {"fractional", {Rect(0, 0, 1512, 982.5)}, Rect(0.25, 0.5, 10, 2), Rect(0.25, 980, 10, 2)},
      {"secondary to the right does not count",
       {Rect(0, 0, 1440, 900), Rect(1440, -300, 2560, 1440)},
       Rect(1500, 100, 400, 300),
       Rect(1500, 500, 400, 300)},
      {"window on a screen above the primary has negative y",
       {Rect(0, 0, 1440, 900), Rect(0, 900, 1920, 1080)},
       Rect(100, -1000, 800, 600),
       Rect(100, 1300, 800, 600)},
      {"negative size is standardized",
       {Rect(0, 0, 1000, 800)},
       Rect(110, 150, -100, -50),
       Rect(10, 650, 100, 50)},
      {"zero size", {Rect(0, 0, 1000, 800)}, Rect(5, 5, 0, 0), Rect(5, 795, 0, 0)},
  };
  for (const Case& c : cases) {
    SimWindowServer server;
    for (const Rect& screen : c.screens) server.addScreen(screen);
    EXPECT_EQ(Geometry::cocoa(c.quartz, server), c.cocoa) << c.name;
    EXPECT_EQ(Geometry::quartz(c.cocoa, server), c.quartz.standardized()) << c.name;
  }
}

TEST(GeometryTest, FlipFollowsScreensAttachedAndRemoved) {
  SimWindowServer server;
  const Rect bounds(0, 100, 50, 50);
  EXPECT_EQ(Geometry::cocoa(bounds, server).origin.y, -150);
  server.addScreen(Rect(0, 0, 1000, 800));
  server.addScreen(Rect(1000, 0, 1000, 1200));
  EXPECT_EQ(Geometry::cocoa(bounds, server).origin.y, 650);
  server.removeScreen(0);
  EXPECT_EQ(Geometry::cocoa(bounds, server).origin.y, 1050);
  server.removeAllScreens();
  EXPECT_EQ(Geometry::cocoa(bounds, server).origin.y, -150);
}

TEST(GeometryTest, FlipTwiceGivesBackTheRectangle) {
  SimWindowServer server;
  server.addScreen(Rect(0, 0, 1512, 982));
  for (const Rect& rect : {Rect(0, 0, 0, 0), Rect(-300.5, 1200.25, 10, 0.5), Rect(1e9, -1e9, 3, 4),
                           Rect(7, 8, 1512, 982)}) {
    const Rect twice = Geometry::quartz(Geometry::cocoa(rect, server), server);
    EXPECT_EQ(twice.origin, rect.origin);
    EXPECT_EQ(twice.size, rect.size);
  }
}

}  // namespace
}  // namespace palewick
