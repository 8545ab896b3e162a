#include "Platform/Sim/SimCompositor.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <string>

#include "Platform/Sim/SimLayerRuntime.h"
#include "Platform/Sim/SimOwnWindows.h"
#include "Support/Sandbox.h"

namespace palewick {
namespace {

using Number = SimWindowServer::WindowNumber;

class SimCompositorTest : public testing::SandboxTest {
 protected:
  SimCompositorTest() {
    server.addScreen(Rect(0, 0, 320, 192));
    compositor.setLooks([](Number window) {
      return SimCompositor::Look{
          window == 100 ? "tube" : "mail",
          window == 100 ? std::optional<std::string>("https://youtube.com/a") : std::nullopt};
    });
  }

  // An own window laid over `target` that desaturates, made by hand as an overlay would be.
  std::shared_ptr<OwnWindow> overlayOver(Number target, const Rect& cocoa) {
    auto window = maker->makeWindow(cocoa, 0, 2, false);
    auto view = maker->makeView(Rect(0, 0, cocoa.size.width, cocoa.size.height));
    view->setWantsLayer(true);
    auto backdrop = std::make_shared<SimLayer>("CABackdropLayer");
    backdrop->setValue(true, "windowServerAware");
    auto filter = std::make_shared<SimFilter>("colorSaturate");
    filter->setValue(0.0, "inputAmount");
    backdrop->setFilters(std::vector<std::shared_ptr<PlatformObject>>{filter});
    view->layer()->addSublayer(backdrop);
    window->setContentView(view);
    window->setIgnoresMouseEvents(true);
    window->setValue(true, "canHostLayersInWindowServer");
    window->orderWindow(WindowOrderingMode::above, target);
    return window;
  }

  SimWindowServer server;
  SimOwnWindows ownWindows{server};
  std::unique_ptr<WindowMaker> maker = ownWindows.makerFor(600);
  SimCompositor compositor{server, &ownWindows};
};

TEST_F(SimCompositorTest, WindowsShowTheirSiteColorAndTheirNameInTheTitleBar) {
  const Number tube = server.open({.ownerPID = 501, .bounds = Rect(0, 0, 160, 96)});
  EXPECT_EQ(tube, 100U);
  const Rgb page = compositor.paint(tube, {80, 80});
  const Rgb title = compositor.paint(tube, {150, 10});
  const Rgb letter = compositor.paint(tube, {9, 7});  // the T's first dot
  EXPECT_FALSE(page.isGray());
  EXPECT_FALSE(title.isGray());
  EXPECT_FALSE(letter.isGray());
  EXPECT_NE(page, title);
  EXPECT_NE(letter, title);
  // The same site gives the same color, another site another.
  const Number mail = server.open({.ownerPID = 502, .bounds = Rect(160, 0, 160, 96)});
  EXPECT_NE(compositor.paint(mail, {80, 80}), page);
  const auto pictures = compositor.composite();
  ASSERT_EQ(pictures.size(), 1U);
  EXPECT_EQ(pictures[0].pixels[pictures[0].at(80, 80)], page);
  EXPECT_EQ(pictures[0].windows[pictures[0].at(200, 80)], mail);
  EXPECT_EQ(pictures[0].pixels[pictures[0].at(100, 150)], SimCompositor::wallpaperColor);
}

TEST_F(SimCompositorTest, AnOverlayGraysWhatIsBeneathItOnlyWhileItDesaturates) {
  const Number tube = server.open({.ownerPID = 501, .bounds = Rect(0, 0, 160, 96)});
  const Number mail = server.open({.ownerPID = 502, .bounds = Rect(100, 50, 160, 96)});
  const auto overlay = overlayOver(tube, Rect(0, 96, 160, 96));  // the flip of tube's bounds
  // Mail stands in front of the overlay: only tube's visible part is gray.
  EXPECT_DOUBLE_EQ(compositor.grayShare(tube), 1.0);
  EXPECT_DOUBLE_EQ(compositor.grayShare(mail), 0.0);
  const auto picture = compositor.composite().front();
  const Rgb seen = picture.pixels[picture.at(20, 60)];
  EXPECT_TRUE(seen.isGray());
  const Rgb color = compositor.paint(tube, {20.5, 60.5});
  EXPECT_NEAR(seen.r, 0.2126 * color.r + 0.7152 * color.g + 0.0722 * color.b, 0.5);

  overlay->setValue(false, "canHostLayersInWindowServer");  // disarmed
  EXPECT_DOUBLE_EQ(compositor.grayShare(tube), 0.0);
  overlay->setValue(true, "canHostLayersInWindowServer");
  overlay->orderOut();
  EXPECT_DOUBLE_EQ(compositor.grayShare(tube), 0.0);
  overlay->orderWindow(WindowOrderingMode::above, mail);  // grays both
  EXPECT_DOUBLE_EQ(compositor.grayShare(tube), 1.0);
  // Only mail's part beneath the overlay, 60 by 46 of its 160 by 96.
  EXPECT_DOUBLE_EQ(compositor.grayShare(mail), 60.0 * 46 / (160 * 96));
  overlay->setFrame(Rect(0, 0, 320, 192), false);
  EXPECT_DOUBLE_EQ(compositor.grayShare(mail), 1.0);
  EXPECT_EQ(compositor.clickAt({120, 60}), mail);
}

TEST_F(SimCompositorTest, TheTextPictureDrawsGrayWindowsInLowerCase) {
  const Number tube = server.open({.ownerPID = 501, .bounds = Rect(0, 0, 160, 96)});
  server.open({.ownerPID = 502, .bounds = Rect(160, 0, 160, 96)});
  const auto overlay = overlayOver(tube, Rect(0, 96, 160, 96));
  EXPECT_EQ(compositor.renderText(),
            "screen 1 (320x192)\n"
            "aaaaaaaaaaBBBBBBBBBB\n"
            "aaaaaaaaaaBBBBBBBBBB\n"
            "aaaaaaaaaaBBBBBBBBBB\n"
            "....................\n"
            "....................\n"
            "....................\n"
            "A  100  tube  https://youtube.com/a  gray 100%\n"
            "B  101  mail  gray 0%\n");
}

TEST_F(SimCompositorTest, ThePngHoldsTheCompositedPixels) {
  const Number tube = server.open({.ownerPID = 501, .bounds = Rect(0, 0, 160, 96)});
  server.addScreen(Rect(320, 0, 100, 50));
  const auto path = sandbox / "screen.png";
  ASSERT_TRUE(compositor.writePng(path));
  EXPECT_TRUE(std::filesystem::exists(sandbox / "screen-2.png"));

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
  EXPECT_EQ(image.width, 320U);
  EXPECT_EQ(image.height, 192U);
  const auto picture = compositor.composite().front();
  for (const auto& [x, y] : {std::pair{80, 80}, std::pair{10, 7}, std::pair{300, 180}}) {
    const std::size_t at = (static_cast<std::size_t>(y) * 320 + static_cast<std::size_t>(x)) * 3;
    const Rgb expected = picture.pixels[picture.at(x, y)];
    EXPECT_EQ((Rgb{pixels[at], pixels[at + 1], pixels[at + 2]}), expected);
  }
  EXPECT_EQ(picture.windows[picture.at(80, 80)], tube);
  EXPECT_FALSE(compositor.writePng(sandbox / "missing-folder/x.png"));
}

}  // namespace
}  // namespace palewick
