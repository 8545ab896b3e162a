#include "Platform/Sim/SimCompositor.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "Platform/Sim/SimLayerRuntime.h"
#include "Platform/Sim/SimOwnWindows.h"
#include "Support/DesaturatingOverlay.h"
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
    return testing::desaturatingOverlay(*maker, target, cocoa);
  }

  SimWindowServer server;
  SimOwnWindows ownWindows{server};
  std::unique_ptr<WindowMaker> maker = ownWindows.makerFor(600);
  SimCompositor compositor{server, &ownWindows};
};

TEST_F(SimCompositorTest, WindowsShowTheirTitleAddressAndPageInTheirSiteColor) {
  const Number tube = server.open({.ownerPID = 501, .bounds = Rect(0, 0, 160, 120)});
  EXPECT_EQ(tube, 100U);
  const Rgb page = compositor.paint(tube, {150, 110});
  const Rgb title = compositor.paint(tube, {150, 10});
  // "tube" is centred in the title bar but kept clear of the window's buttons: the T's first dot.
  const Rgb letter = compositor.paint(tube, {70.5, 6.5});
  EXPECT_NE(compositor.paint(tube, {14, 11}), title);  // the first button
  const Rgb field = compositor.paint(tube, {75, 30});
  const Rgb addressDot = compositor.paint(tube, {80.5, 32.5});  // the H of "https"
  for (const Rgb& seen : {page, title, letter, field, addressDot}) EXPECT_FALSE(seen.isGray());
  EXPECT_NE(page, title);
  EXPECT_NE(letter, title);
  EXPECT_NE(addressDot, field);
  // Without an address the page starts below the title bar.
  const Number mail = server.open({.ownerPID = 502, .bounds = Rect(160, 0, 160, 120)});
  EXPECT_NE(compositor.paint(mail, {75, 30}), compositor.paint(mail, {2, 10}));
  // The same site gives the same color, another site another.
  EXPECT_NE(compositor.paint(mail, {150, 110}), page);
  const auto pictures = compositor.composite();
  ASSERT_EQ(pictures.size(), 1U);
  EXPECT_EQ(pictures[0].pixels[pictures[0].at(150, 110)], page);
  EXPECT_EQ(pictures[0].windows[pictures[0].at(200, 80)], mail);
  EXPECT_EQ(pictures[0].pixels[pictures[0].at(100, 150)], SimCompositor::wallpaperColor);
}

// What a window's title bar says, from what the window server knows of it.
TEST(SimCompositorLooksTest, TheTitleBarShowsThePageTitleElseTheHostElseTheWindowsTitle) {
  struct Case {
    const char* title;
    std::optional<std::string> tab;
    std::optional<std::string> pageTitle;
    const char* shown;
  } cases[] = {
      {"c1", "https://www.youtube.com/watch?v=a", "YouTube", "YouTube"},
      {"c1", "https://www.youtube.com/watch?v=a", std::nullopt, "www.youtube.com"},
      {"c1", "http://localhost:8080/x", std::nullopt, "localhost"},
      {"Game", std::nullopt, std::nullopt, "Game"},
      {"", std::nullopt, std::nullopt, "g1"},
  };
  for (const Case& c : cases) {
    SimWindowServer server;
    const Number window = server.open({.ownerPID = 501,
                                       .bounds = Rect(0, 0, 100, 100),
                                       .name = "g1",
                                       .title = c.title,
                                       .tab = c.tab,
                                       .pageTitle = c.pageTitle});
    const SimCompositor compositor(server, nullptr);
    EXPECT_EQ(compositor.look(window).name, c.shown) << c.title;
    EXPECT_EQ(compositor.look(window).address, c.tab);
  }
}

// A tab switch brings its own page title, or none; the window server tells of a new title alone.
TEST(SimCompositorLooksTest, ATabSwitchChangesTheTitleItShows) {
  SimWindowServer server;
  std::vector<SimWindowServer::Change::Kind> changes;
  const auto token = server.listen([&](const auto& change) { changes.push_back(change.kind); });
  const Number window = server.open({.ownerPID = 501,
                                     .bounds = Rect(0, 0, 100, 100),
                                     .title = "c1",
                                     .tab = "https://example.com/",
                                     .pageTitle = "Example"});
  const SimCompositor compositor(server, nullptr);
  EXPECT_TRUE(server.setTab(window, "https://www.youtube.com/", "YouTube"));
  EXPECT_EQ(compositor.look(window).name, "YouTube");
  EXPECT_TRUE(server.setTab(window, "https://www.youtube.com/", "YouTube - Music"));
  EXPECT_EQ(compositor.look(window).name, "YouTube - Music");
  EXPECT_FALSE(server.setTab(window, "https://www.youtube.com/", "YouTube - Music"));
  EXPECT_TRUE(server.setTab(window, "https://news.example.net/"));
  EXPECT_EQ(compositor.look(window).name, "news.example.net");
  EXPECT_TRUE(server.setTab(window, std::nullopt, "ignored without a tab"));
  EXPECT_EQ(compositor.look(window).name, "c1");
  using Kind = SimWindowServer::Change::Kind;
  EXPECT_EQ(changes, (std::vector<Kind>{Kind::opened, Kind::tabChanged, Kind::titleChanged,
                                        Kind::tabChanged, Kind::tabChanged}));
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

// Reads a PNG as RGB rows; its description in `description` when it has one.
std::vector<png_byte> readPng(const std::filesystem::path& path, png_uint_32& width,
                              png_uint_32& height, std::string* description = nullptr) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return {};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::vector<png_byte> pixels;
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_read_info(png, info);
    width = png_get_image_width(png, info);
    height = png_get_image_height(png, info);
    pixels.resize(static_cast<std::size_t>(width) * height * 3);
    for (png_uint_32 y = 0; y < height; ++y) {
      png_read_row(png, pixels.data() + static_cast<std::size_t>(y) * width * 3, nullptr);
    }
    png_read_end(png, info);
    png_textp texts = nullptr;
    int count = 0;
    png_get_text(png, info, &texts, &count);
    for (int i = 0; description && i < count; ++i) {
      if (std::string(texts[i].key) == "Description") *description = texts[i].text;
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return pixels;
}

TEST_F(SimCompositorTest, ThePngHoldsTheCompositedPixels) {
  const Number tube = server.open({.ownerPID = 501, .bounds = Rect(0, 0, 160, 96)});
  server.addScreen(Rect(320, 0, 100, 50));
  const auto path = sandbox / "screen.png";
  ASSERT_TRUE(compositor.writePng(path));
  EXPECT_TRUE(std::filesystem::exists(sandbox / "screen-2.png"));

  png_uint_32 width = 0, height = 0;
  const auto pixels = readPng(path, width, height);
  EXPECT_EQ(width, 320U);
  EXPECT_EQ(height, 192U);
  const auto picture = compositor.composite().front();
  for (const auto& [x, y] : {std::pair{80, 80}, std::pair{10, 7}, std::pair{300, 180}}) {
    const std::size_t at = (static_cast<std::size_t>(y) * 320 + static_cast<std::size_t>(x)) * 3;
    const Rgb expected = picture.pixels[picture.at(x, y)];
    EXPECT_EQ((Rgb{pixels[at], pixels[at + 1], pixels[at + 2]}), expected);
  }
  EXPECT_EQ(picture.windows[picture.at(80, 80)], tube);
  EXPECT_FALSE(compositor.writePng(sandbox / "missing-folder/x.png"));
}

TEST_F(SimCompositorTest, ThePngShowsTheMenuBarOnThePrimaryScreenAndItsCaptionBelow) {
  server.open({.ownerPID = 501, .bounds = Rect(0, 0, 160, 96)});
  server.addScreen(Rect(320, 0, 100, 50));
  const SimMenuBar bar{{"Safari"}, {{"pause.circle", "Palewick"}}};
  const std::string caption = "09:06:11  YouTube turns gray";
  const auto path = sandbox / "screen.png";
  ASSERT_TRUE(compositor.writePng(path, {bar, caption}));

  png_uint_32 width = 0, height = 0;
  std::string description;
  const auto pixels = readPng(path, width, height, &description);
  ASSERT_EQ(width, 320U);
  ASSERT_EQ(height, 192U + static_cast<png_uint_32>(SimCompositor::captionHeight));
  EXPECT_EQ(description, caption);
  const auto picture = compositor.composite().front();
  const auto seen = [&](int x, int y) {
    const std::size_t at = (static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)) * 3;
    return Rgb{pixels[at], pixels[at + 1], pixels[at + 2]};
  };
  // Below the menu bar the screen as composited; in it the menu bar's light ground, the
  // application's name and the status item's symbol at the right.
  EXPECT_EQ(seen(80, 80), picture.pixels[picture.at(80, 80)]);
  EXPECT_NE(seen(200, 4), picture.pixels[picture.at(200, 4)]);
  std::set<std::tuple<int, int, int>> inBar, atRight;
  for (int x = 0; x < 320; ++x) {
    const Rgb pixel = seen(x, 12);
    (x >= 280 ? atRight : inBar).insert({pixel.r, pixel.g, pixel.b});
  }
  EXPECT_GE(inBar.size(), 2U);
  EXPECT_GE(atRight.size(), 2U);
  // The caption's band: dark, with light dots of its text.
  std::set<std::tuple<int, int, int>> band;
  for (int x = 0; x < 320; ++x) {
    const Rgb pixel = seen(x, 192 + 20);
    band.insert({pixel.r, pixel.g, pixel.b});
  }
  EXPECT_EQ(band.size(), 2U);

  // The other screen has the caption but no menu bar.
  const auto second = readPng(sandbox / "screen-2.png", width, height);
  EXPECT_EQ(height, 50U + static_cast<png_uint_32>(SimCompositor::captionHeight));
  EXPECT_EQ((Rgb{second[0], second[1], second[2]}), SimCompositor::wallpaperColor);
}

}  // namespace
}  // namespace palewick
