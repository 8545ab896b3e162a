#pragma once

// What the simulated screens show: every on-screen window painted with recognisable content (a
// title bar with its name over a picture of the site its tab shows, colored after the site's
// host), composited into one RGB picture per screen; an own window that desaturates (on screen,
// armed, with a window-server-aware backdrop through a saturation filter at amount 0) turns
// everything that lies beneath it gray by luminance, and own windows paint nothing else of
// their own. Also the hit test of a click, which passes through windows that ignore mouse
// events. Pictures are written as PNG files and drawn as text for a terminal. Reads the window
// server and the own windows at each call; main thread.
//
// Simulator's choices: one pixel per point; luminance by the Rec. 709 weights; a window's
// alpha is ignored except that a window of alpha 0 paints nothing; the wallpaper behind every
// window is one color.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Rect.h"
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
  static constexpr Rgb wallpaperColor{28, 74, 92};

  // How a window looks: its name in the title bar and the address its tab shows, if any.
  struct Look {
    std::string name;
    std::optional<std::string> address;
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

  // Without looks a window shows its scenario name (else its title, else "window N") and the
  // address of its tab.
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
  // window (upper case in color, lower case when grayed), "." for the wallpaper, and a legend.
  std::string renderText() const;
  // Writes each screen as an 8-bit RGB PNG: the primary at `path`, the others beside it with
  // "-2", "-3", ... before the extension. False when a file cannot be written.
  bool writePng(const std::filesystem::path& path) const;
  static bool writePng(const Picture& picture, const std::filesystem::path& path);

 private:
  struct Style {
    std::string name;
    Rgb base;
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
