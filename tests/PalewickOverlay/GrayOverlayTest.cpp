#include "PalewickOverlay/GrayOverlay.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Platform/Sim/SimDynamicLoader.h"
#include "Platform/Sim/SimLayerRuntime.h"
#include "Platform/Sim/SimOwnWindows.h"
#include "Platform/Sim/SimWindowServer.h"

namespace palewick {
namespace {

constexpr std::int32_t ownPid = 600;

class GrayOverlayTest : public ::testing::Test {
 protected:
  GrayOverlayTest() { server.addScreen(Rect(0, 0, 1512, 982)); }

  // Overlays as one copy of the application makes them, with this runtime's knobs.
  GrayOverlay overlays(UuidSource ids = Uuid::random) {
    return GrayOverlay(runtime, loader, *maker, std::move(ids));
  }

  static const SimOwnWindow& sim(const std::shared_ptr<OwnWindow>& window) {
    return dynamic_cast<const SimOwnWindow&>(*window);
  }
  static const SimView& view(const std::shared_ptr<OwnWindow>& window) {
    return dynamic_cast<const SimView&>(*window->contentView());
  }
  // The backdrop, null when the overlay has none.
  static const SimLayer* backdrop(const std::shared_ptr<OwnWindow>& window) {
    const auto layers = view(window).simLayer()->sublayers();
    return layers.empty() ? nullptr : dynamic_cast<const SimLayer*>(layers.front().get());
  }

  SimWindowServer server;
  SimOwnWindows ownWindows{server};
  SimLayerRuntime runtime;
  SimDynamicLoader loader{nullptr, &runtime};
  std::unique_ptr<WindowMaker> maker = ownWindows.makerFor(ownPid);
};

TEST_F(GrayOverlayTest, AvailableOnlyWithALayerBackdropClassAndAWorkingFilter) {
  struct Case {
    const char* name;
    std::function<void(SimLayerRuntime&)> knob;
    bool available;
    std::uint64_t filterCalls;  // the filter is tested only when the class is there
  };
  const Case cases[] = {
      {"everything there", [](SimLayerRuntime&) {}, true, 1},
      {"backdrop missing",
       [](SimLayerRuntime& r) { r.setBackdrop(SimLayerRuntime::Backdrop::missing); }, false, 0},
      {"backdrop not a layer",
       [](SimLayerRuntime& r) { r.setBackdrop(SimLayerRuntime::Backdrop::notLayer); }, false, 0},
      {"filter class missing", [](SimLayerRuntime& r) { r.setFilterClassMissing(true); }, false, 0},
      {"no factory method", [](SimLayerRuntime& r) { r.setFilterMethodMissing(true); }, false, 0},
      {"no runtime library", [](SimLayerRuntime& r) { r.setLibraryMissing(true); }, false, 0},
      {"no message send", [](SimLayerRuntime& r) { r.setMessageSendMissing(true); }, false, 0},
      {"factory gives nothing", [](SimLayerRuntime& r) { r.setFilterFailsFrom(1); }, false, 1},
      {"no backdrop instance (still available)",
       [](SimLayerRuntime& r) { r.setNoBackdropInstance(true); }, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimLayerRuntime knobs;
    c.knob(knobs);
    SimDynamicLoader counting(nullptr, &knobs);
    GrayOverlay grayOverlay(knobs, counting, *maker);
    EXPECT_EQ(grayOverlay.isAvailable(), c.available);
    EXPECT_EQ(grayOverlay.isAvailable(), c.available);  // settled once
    EXPECT_EQ(knobs.filterCalls(), c.filterCalls);
  }
}

TEST_F(GrayOverlayTest, AnOverlaySetsItsPropertiesInOrder) {
  GrayOverlay grayOverlay = overlays();
  const auto overlay = grayOverlay.make(Rect(100, 102, 1200, 800));
  const SimOwnWindow& window = sim(overlay);
  EXPECT_EQ(window.creation().contentRect, Rect(100, 102, 1200, 800));
  EXPECT_EQ(window.creation().styleMask, 0U);
  EXPECT_EQ(window.creation().backing, 2);
  EXPECT_FALSE(window.creation().defer);
  EXPECT_EQ(window.writes(), (WriteLog{
                                 "releasedWhenClosed false",
                                 "opaque false",
                                 "backgroundColor white 1 alpha 0.001",
                                 "hasShadow false",
                                 "ignoresMouseEvents true",
                                 "animationBehavior 2",
                                 "collectionBehavior 0x151",
                                 "contentView",
                                 "shouldAutoFlattenLayerTree false",
                                 "canHostLayersInWindowServer false",
                                 "canHostLayersInWindowServer true",
                             }));
  EXPECT_EQ(view(overlay).writes(),
            (WriteLog{"wantsLayer true", "layerUsesCoreImageFilters false"}));
  EXPECT_EQ(view(overlay).bounds(), Rect(0, 0, 1200, 800));
  EXPECT_EQ(view(overlay).simLayer()->writes(), (WriteLog{"addSublayer CABackdropLayer"}));

  const SimLayer* layer = backdrop(overlay);
  ASSERT_NE(layer, nullptr);
  const WriteLog& writes = layer->writes();
  ASSERT_EQ(writes.size(), 6U);
  EXPECT_EQ(writes[0], "frame 0 0 1200 800");
  EXPECT_EQ(writes[1], "autoresizingMask 0x12");
  EXPECT_EQ(writes[2], "windowServerAware true");
  EXPECT_EQ(writes[3].substr(0, 27), "groupName palewick-project-");
  EXPECT_EQ(writes[4], "scale 1");
  EXPECT_EQ(writes[5], "filters [colorSaturate]");
  const auto* filter = dynamic_cast<const SimFilter*>(layer->filters()->front().get());
  ASSERT_NE(filter, nullptr);
  EXPECT_EQ(filter->writes(), (WriteLog{"inputAmount 0"}));
  EXPECT_TRUE(layer->desaturates());

  // A window of its own process at the normal layer, on every Space, not yet on screen, with
  // its frame flipped to window-server coordinates.
  const SimWindowServer::Window* listed =
      server.window(static_cast<SimWindowServer::WindowNumber>(overlay->windowNumber()));
  ASSERT_NE(listed, nullptr);
  EXPECT_EQ(listed->ownerPID, ownPid);
  EXPECT_EQ(listed->layer, 0);
  EXPECT_EQ(listed->space, SimWindowServer::allSpaces);
  EXPECT_FALSE(listed->orderedIn);
  EXPECT_EQ(listed->bounds, Rect(100, 80, 1200, 800));
  EXPECT_TRUE(window.isArmed());
  EXPECT_FALSE(window.hasShadow());
}

TEST_F(GrayOverlayTest, EachOverlayHasItsOwnGroupName) {
  int made = 0;
  GrayOverlay grayOverlay = overlays([&made] {
    Uuid::Bytes bytes{};
    bytes[15] = static_cast<std::uint8_t>(++made);
    return Uuid(bytes);
  });
  const auto first = grayOverlay.make(Rect(0, 0, 100, 100));
  const auto second = grayOverlay.make(Rect(0, 0, 100, 100));
  EXPECT_EQ(boxedText(*backdrop(first)->value("groupName")),
            "palewick-project-00000000-0000-0000-0000-000000000001");
  EXPECT_EQ(boxedText(*backdrop(second)->value("groupName")),
            "palewick-project-00000000-0000-0000-0000-000000000002");

  GrayOverlay random = overlays();
  const auto a = random.make(Rect(0, 0, 100, 100));
  const auto b = random.make(Rect(0, 0, 100, 100));
  const std::string nameA = boxedText(*backdrop(a)->value("groupName"));
  const std::string nameB = boxedText(*backdrop(b)->value("groupName"));
  EXPECT_EQ(nameA.size(), 17U + 36U);
  EXPECT_TRUE(Uuid::parse(nameA.substr(17)).has_value());
  EXPECT_NE(nameA, nameB);
}

TEST_F(GrayOverlayTest, UnavailableOverlaysHaveNoBackdropAndRearmingTouchesNothing) {
  runtime.setBackdrop(SimLayerRuntime::Backdrop::notLayer);
  GrayOverlay grayOverlay = overlays();
  const auto overlay = grayOverlay.make(Rect(10, 10, 300, 200));
  EXPECT_EQ(backdrop(overlay), nullptr);
  EXPECT_EQ(sim(overlay).writes().back(), "contentView");
  grayOverlay.rearm(*overlay);
  EXPECT_EQ(sim(overlay).writes().back(), "contentView");
  EXPECT_EQ(sim(overlay).value("canHostLayersInWindowServer"), nullptr);
  EXPECT_TRUE(sim(overlay).ignoresMouseEvents());
}

TEST_F(GrayOverlayTest, RearmingAlwaysEndsHostingInTheWindowServer) {
  GrayOverlay grayOverlay = overlays();
  const auto overlay = grayOverlay.make(Rect(10, 10, 300, 200));
  overlay->setValue(false, "canHostLayersInWindowServer");
  grayOverlay.rearm(*overlay);
  const WriteLog& writes = sim(overlay).writes();
  EXPECT_EQ(WriteLog(writes.end() - 3, writes.end()),
            (WriteLog{"shouldAutoFlattenLayerTree false", "canHostLayersInWindowServer false",
                      "canHostLayersInWindowServer true"}));
  EXPECT_EQ(*sim(overlay).value("canHostLayersInWindowServer"), Boxed{true});
}

TEST_F(GrayOverlayTest, FailuresAfterTheFirstTestLeaveThatOverlayWithoutFilterOrBackdrop) {
  runtime.setFilterFailsFrom(2);  // the availability test makes the first
  GrayOverlay grayOverlay = overlays();
  const auto overlay = grayOverlay.make(Rect(0, 0, 100, 100));
  ASSERT_NE(backdrop(overlay), nullptr);
  EXPECT_EQ(backdrop(overlay)->writes().back(), "filters nil");
  EXPECT_FALSE(backdrop(overlay)->desaturates());

  runtime.setNoBackdropInstance(true);
  const auto bare = grayOverlay.make(Rect(0, 0, 100, 100));
  EXPECT_EQ(backdrop(bare), nullptr);
  EXPECT_EQ(*sim(bare).value("canHostLayersInWindowServer"), Boxed{true});  // still rearmed
}

TEST_F(GrayOverlayTest, ResizingTheOverlayResizesItsBackdrop) {
  GrayOverlay grayOverlay = overlays();
  const auto overlay = grayOverlay.make(Rect(100, 100, 400, 300));
  overlay->setFrame(Rect(50, 60, 800, 500), true);
  EXPECT_EQ(backdrop(overlay)->frame(), Rect(0, 0, 800, 500));
  EXPECT_EQ(view(overlay).bounds(), Rect(0, 0, 800, 500));
  EXPECT_EQ(sim(overlay).writes().back(), "frame 50 60 800 500 display");
}

}  // namespace
}  // namespace palewick
