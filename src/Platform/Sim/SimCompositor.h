#pragma once

// What the simulated screens show: every on-screen window painted as a person would recognise
// it (a title bar with the title of the page its tab shows, an address bar with the tab's
// address, and a plain picture of the page, colored after the site's host), composited into one
// RGB picture per screen; an own window that desaturates (on screen, armed, with a
// window-server-aware backdrop through a saturation filter at amount 0) turns everything that
// lies beneath it gray by luminance, and own windows paint nothing else of their own. Also the
// hit test of a click, which passes through windows that ignore mouse events. Pictures are
// written as PNG files, with the menu bar on top and a caption below, and drawn as text for a
// terminal. Reads the window server and the own windows at each call; main thread.
//
// Simulator's choices: one pixel per point; luminance by the Rec. 709 weights; a window's
// alpha is ignored except that a window of alpha 0 paints nothing; the wallpaper behind every
// window is one color; text is drawn in a small font of capitals.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Rect.h"
#include "Platform/Sim/SimMenuBar.h"
#include "Platform/Sim/SimOwnWindows.h"
#include "Platform/Sim/SimWindowServer.h"

namespace palewick {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
  bool isGray() const { return r == g && g == b; }
};

class SimCompositor {
 public:
  using WindowNumber = SimWindowServer::WindowNumber;
  static constexpr WindowNumber wallpaper = 0;
  static constexpr double titleBarHeight = 22;
  static constexpr double addressBarHeight = 30;  // below the title bar, when there is a tab
  static constexpr double menuBarHeight = 24;
  static constexpr double captionHeight = 44;  // below the screen in a PNG
  static constexpr Rgb wallpaperColor{28, 74, 92};

  // How a window looks: its name in the title bar (the page title) and the address its tab
  // shows, if any.
  struct Look {
    std::string name;
    std::optional<std::string> address;
  };
  // What a PNG shows beside the screens: the menu bar on the primary screen (absent: none) and
  // a caption below each screen (empty: none).
  struct Decoration {
    std::optional<SimMenuBar> menuBar;
    std::string caption;
  };
  using Looks = std::function<Look(WindowNumber)>;

  struct Picture {
    Rect frame;  // the screen, in window-server coordinates
    int width = 0, height = 0;
    std::vector<Rgb> pixels;            // row by row from the top
    std::vector<WindowNumber> windows;  // which window painted each pixel (0: the wallpaper)
    std::vector<bool> grayed;           // the pixel lies beneath a desaturating own window
    std::size_t at(int x, int y) const {
      return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
             static_cast<std::size_t>(x);
    }
  };

  // Both outlive the compositor; `ownWindows` may be null (no own windows).
  SimCompositor(const SimWindowServer& server, const SimOwnWindows* ownWindows)
      : server_(server), ownWindows_(ownWindows) {}
  const SimWindowServer& server() const { return server_; }
  const SimOwnWindows* ownWindows() const { return ownWindows_; }

  // Without looks a window shows its shown title (SimWindowServer::Window::shownTitle; else
  // its scenario name, else "window N") and the address of its tab.
  void setLooks(Looks looks) { looks_ = std::move(looks); }
  Look look(WindowNumber window) const;

  // One picture per screen, primary first.
  std::vector<Picture> composite() const;
  // The color `window` paints at a point given from its top-left corner, before compositing.
  Rgb paint(WindowNumber window, Point inWindow) const;

  // The share (0...1) of the window's visible pixels that are grayed; 0 when none is visible.
  double grayShare(WindowNumber window) const;
  // The window a click at this point (window-server coordinates) reaches; absent over the
  // wallpaper or off every screen.
  std::optional<WindowNumber> clickAt(Point point) const;

  // A text picture of every screen: one character per cell of 16 by 32 points, a letter per
  // window (upper case in color, lower case when grayed), "." for the wallpaper, and a table of
  // the windows under it.
  std::string renderText() const;
  // What the text pictures mean, to be said once before the first.
  static const char* textLegend();
  // Writes each screen as an 8-bit RGB PNG: the primary at `path`, the others beside it with
  // "-2", "-3", ... before the extension, each decorated (the caption also as the PNG's
  // description). False when a file cannot be written.
  bool writePng(const std::filesystem::path& path, const Decoration& decoration = {}) const;
  static bool writePng(const Picture& picture, const std::filesystem::path& path,
                       const std::string& description = {});
  // The picture with the menu bar drawn over its top and the caption in a band below it.
  static Picture decorated(const Picture& picture, const std::optional<SimMenuBar>& menuBar,
                           const std::string& caption);

 private:
  struct Style {
    std::string name;
    std::optional<std::string> address;
    std::string site;  // the host, or the name without an address
    Rgb base;
    Size size;
    std::uint32_t seed = 0;  // varies the page's lines from site to site
  };
  Style style(WindowNumber window) const;
  static Rgb paint(const Style& style, Point inWindow);
  bool paintsNothing(const SimWindowServer::Window& window) const;
  const SimOwnWindow* own(WindowNumber window) const;

  const SimWindowServer& server_;
  const SimOwnWindows* ownWindows_;
  Looks looks_;
};

}  // namespace palewick
