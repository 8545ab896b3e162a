#include "Platform/Sim/SimCompositor.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>

namespace palewick {

namespace {

constexpr int maxPictureSide = 16384;
constexpr double cellWidth = 16, cellHeight = 32;

// A 3-by-5 dot font: rows from the top, "1" a dot.
const std::map<char, std::array<const char*, 5>>& font() {
  static const std::map<char, std::array<const char*, 5>> glyphs{
      {'A', {"010", "101", "111", "101", "101"}},  {'B', {"110", "101", "110", "101", "110"}},
      {'C', {"011", "100", "100", "100", "011"}},  {'D', {"110", "101", "101", "101", "110"}},
      {'E', {"111", "100", "110", "100", "111"}},  {'F', {"111", "100", "110", "100", "100"}},
      {'G', {"011", "100", "101", "101", "011"}},  {'H', {"101", "101", "111", "101", "101"}},
      {'I', {"111", "010", "010", "010", "111"}},  {'J', {"001", "001", "001", "101", "010"}},
      {'K', {"101", "101", "110", "101", "101"}},  {'L', {"100", "100", "100", "100", "111"}},
      {'M', {"101", "111", "111", "101", "101"}},  {'N', {"110", "101", "101", "101", "101"}},
      {'O', {"010", "101", "101", "101", "010"}},  {'P', {"110", "101", "110", "100", "100"}},
      {'Q', {"010", "101", "101", "110", "011"}},  {'R', {"110", "101", "110", "101", "101"}},
      {'S', {"011", "100", "010", "001", "110"}},  {'T', {"111", "010", "010", "010", "010"}},
      {'U', {"101", "101", "101", "101", "111"}},  {'V', {"101", "101", "101", "101", "010"}},
      {'W', {"101", "101", "111", "111", "101"}},  {'X', {"101", "101", "010", "101", "101"}},
      {'Y', {"101", "101", "010", "010", "010"}},  {'Z', {"111", "001", "010", "100", "111"}},
      {'0', {"111", "101", "101", "101", "111"}},  {'1', {"010", "110", "010", "010", "111"}},
      {'2', {"110", "001", "010", "100", "111"}},  {'3', {"110", "001", "010", "001", "110"}},
      {'4', {"101", "101", "111", "001", "001"}},  {'5', {"111", "100", "110", "001", "110"}},
      {'6', {"011", "100", "111", "101", "111"}},  {'7', {"111", "001", "010", "010", "010"}},
      {'8', {"111", "101", "111", "101", "111"}},  {'9', {"111", "101", "111", "001", "110"}},
      {'.', {"000", "000", "000", "000", "010"}},  {'-', {"000", "000", "111", "000", "000"}},
      {'/', {"001", "001", "010", "100", "100"}},  {':', {"000", "010", "000", "010", "000"}},
      {'?', {"110", "001", "010", "000", "010"}},  {'=', {"000", "111", "000", "111", "000"}},
      {'&', {"010", "101", "010", "101", "011"}},  {'_', {"000", "000", "000", "000", "111"}},
      {'%', {"101", "001", "010", "100", "101"}},  {'+', {"000", "010", "111", "010", "000"}},
      {',', {"000", "000", "000", "010", "100"}},  {'!', {"010", "010", "010", "000", "010"}},
      {'\'', {"010", "010", "000", "000", "000"}}, {'"', {"101", "101", "000", "000", "000"}},
      {'(', {"001", "010", "010", "010", "001"}},  {')', {"100", "010", "010", "010", "100"}},
      {';', {"000", "010", "000", "010", "100"}},  {'#', {"101", "111", "101", "111", "101"}},
      {'[', {"011", "010", "010", "010", "011"}},  {']', {"110", "010", "010", "010", "110"}},
      {'*', {"000", "101", "010", "101", "000"}},  {'@', {"010", "101", "111", "100", "011"}},
      {'<', {"001", "010", "100", "010", "001"}},  {'>', {"100", "010", "001", "010", "100"}},
  };
  return glyphs;
}

// Each character's dots as 15 bits, row by row from the top, for a quick look-up per pixel.
const std::array<std::uint16_t, 128>& fontBits() {
  static const std::array<std::uint16_t, 128> bits = [] {
    std::array<std::uint16_t, 128> table{};
    for (const auto& [c, rows] : font()) {
      std::uint16_t dots = 0;
      for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < 3; ++column) {
          if (rows[static_cast<std::size_t>(row)][column] == '1') {
            dots = static_cast<std::uint16_t>(dots | (1U << (row * 3 + column)));
          }
        }
      }
      const auto code = static_cast<std::size_t>(static_cast<unsigned char>(c));
      table.at(code) = dots;  // a character beyond the table would be a mistake in the font
      if (c >= 'A' && c <= 'Z') table[code - 'A' + 'a'] = dots;
    }
    return table;
  }();
  return bits;
}

bool fontDot(char c, int column, int row) {
  const auto code = static_cast<unsigned char>(c);
  if (code >= 128 || column < 0 || column > 2 || row < 0 || row > 4) return false;
  return (fontBits()[code] >> (row * 3 + column) & 1U) != 0;
}

// Text in the dot font: each dot `scale` pixels square, a blank column between characters.
double textWidth(std::string_view text, int scale) {
  return text.empty() ? 0.0 : static_cast<double>(text.size() * 4 - 1) * scale;
}

// Whether `at` falls on a dot of `text` written from (left, top).
bool onText(std::string_view text, double left, double top, int scale, Point at) {
  if (at.x < left || at.y < top) return false;
  const int column = static_cast<int>(std::floor(at.x - left)) / scale;
  const int row = static_cast<int>(std::floor(at.y - top)) / scale;
  if (row >= 5) return false;
  const auto glyph = static_cast<std::size_t>(column / 4);
  return glyph < text.size() && fontDot(text[glyph], column % 4, row);
}

std::string hostOf(const std::string& address) {
  std::string_view rest(address);
  if (const auto scheme = rest.find("://"); scheme != std::string_view::npos) {
    rest.remove_prefix(scheme + 3);
  }
  const auto end = rest.find_first_of("/:?#");
  return std::string(rest.substr(0, end));
}

std::uint32_t fnv(std::string_view text) {
  std::uint32_t hash = 2166136261U;
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619U;
  }
  return hash;
}

std::uint8_t channel(double value) {
  return static_cast<std::uint8_t>(std::clamp(std::lround(value * 255.0), 0L, 255L));
}

// A saturated color for a hue in 0...360; its channels never all agree.
Rgb hueColor(double hue) {
  const double s = 0.65, v = 0.85;
  const double c = v * s;
  const double h = hue / 60.0;
  const double x = c * (1 - std::fabs(std::fmod(h, 2.0) - 1));
  double r = 0, g = 0, b = 0;
  if (h < 1) {
    r = c, g = x;
  } else if (h < 2) {
    r = x, g = c;
  } else if (h < 3) {
    g = c, b = x;
  } else if (h < 4) {
    g = x, b = c;
  } else if (h < 5) {
    r = x, b = c;
  } else {
    r = c, b = x;
  }
  const double m = v - c;
  return {channel(r + m), channel(g + m), channel(b + m)};
}

Rgb mix(Rgb a, Rgb b, double t) {
  auto one = [t](std::uint8_t x, std::uint8_t y) {
    return static_cast<std::uint8_t>(std::lround(x + (y - x) * t));
  };
  return {one(a.r, b.r), one(a.g, b.g), one(a.b, b.b)};
}

Rgb desaturate(Rgb color) {
  const double y = 0.2126 * color.r + 0.7152 * color.g + 0.0722 * color.b;
  const auto level = static_cast<std::uint8_t>(std::clamp(std::lround(y), 0L, 255L));
  return {level, level, level};
}

// The pixel columns (or rows) whose centers lie in [from, to), from a screen edge at `origin`.
std::pair<int, int> span(double from, double to, double origin, int limit) {
  if (!std::isfinite(from) || !std::isfinite(to)) return {0, 0};
  const double first = std::ceil(from - origin - 0.5);
  const double last = std::ceil(to - origin - 0.5);
  return {static_cast<int>(std::clamp(first, 0.0, static_cast<double>(limit))),
          static_cast<int>(std::clamp(last, 0.0, static_cast<double>(limit)))};
}

}  // namespace

SimCompositor::Look SimCompositor::look(WindowNumber window) const {
  if (looks_) return looks_(window);
  const SimWindowServer::Window* found = server_.window(window);
  if (found == nullptr) return {"window " + std::to_string(window), std::nullopt};
  std::string name = found->shownTitle();
  if (name.empty()) name = !found->name.empty() ? found->name : "window " + std::to_string(window);
  return {std::move(name), found->tab};
}

const SimOwnWindow* SimCompositor::own(WindowNumber window) const {
  return ownWindows_ == nullptr ? nullptr : ownWindows_->find(window);
}

bool SimCompositor::paintsNothing(const SimWindowServer::Window& window) const {
  return window.alpha <= 0 || own(window.number) != nullptr;
}

SimCompositor::Style SimCompositor::style(WindowNumber window) const {
  Look seen = look(window);
  const std::string host = seen.address ? hostOf(*seen.address) : std::string();
  std::string site = host.empty() ? seen.name : host;
  const std::uint32_t hash = fnv(site);
  const double hue = static_cast<double>(hash % 3600) / 10.0;
  const SimWindowServer::Window* found = server_.window(window);
  const Size size = found ? found->bounds.standardized().size : Size{};
  return {
      std::move(seen.name), std::move(seen.address), std::move(site), hueColor(hue), size, hash};
}

Rgb SimCompositor::paint(WindowNumber window, Point at) const { return paint(style(window), at); }

// A window: its title bar with the three buttons and the page title in the middle, an address
// bar with the tab's address when it shows one, then the page: a band in the site's color with
// its name, a picture and lines of text on a light tint of that color. Every pixel is a tint or
// shade of a saturated color, so none of a window's own pixels is gray.
Rgb SimCompositor::paint(const Style& seen, Point at) {
  const Rgb base = seen.base;
  const double width = seen.size.width;
  if (at.y < titleBarHeight) {
    const double centre = titleBarHeight / 2;
    for (const auto& [x, color] :
         {std::pair{14.0, Rgb{237, 106, 94}}, std::pair{34.0, Rgb{245, 191, 79}},
          std::pair{54.0, Rgb{98, 197, 84}}}) {
      if (std::hypot(at.x - x, at.y - centre) <= 6) return color;
    }
    const double left = std::max(70.0, std::floor((width - textWidth(seen.name, 2)) / 2));
    if (at.x < width - 8 && onText(seen.name, left, 6, 2, at)) return mix(base, Rgb{0, 0, 0}, 0.65);
    return mix(base, Rgb{255, 255, 255}, 0.7);
  }
  double top = titleBarHeight;
  if (seen.address) {
    top += addressBarHeight;
    if (at.y < top) {
      const double y = at.y - titleBarHeight;
      const bool inField = at.x >= 70 && at.x < width - 16 && y >= 4 && y < addressBarHeight - 4;
      if (!inField) return mix(base, Rgb{255, 255, 255}, 0.8);
      if (at.x < width - 24 && onText(*seen.address, 80, titleBarHeight + 10, 2, at)) {
        return mix(base, Rgb{0, 0, 0}, 0.7);
      }
      return mix(base, Rgb{255, 255, 255}, 0.93);
    }
  }
  const double y = at.y - top;
  if (y < 36) {
    if (onText(seen.site, 16, top + 13, 2, at)) return mix(base, Rgb{255, 255, 255}, 0.9);
    return base;
  }
  const Rgb page = mix(base, Rgb{255, 255, 255}, 0.85);
  // A picture at the top left, lines of text beside and below it.
  const double pictureWidth = std::min(360.0, std::floor(width * 0.45));
  const double pictureBottom = 52 + std::min(200.0, std::floor(pictureWidth * 0.56));
  if (at.x >= 16 && at.x < 16 + pictureWidth && y >= 52 && y < pictureBottom) {
    return mix(base, Rgb{0, 0, 0}, 0.15);
  }
  if (y >= 52 && std::fmod(y - 52, 20) < 8) {
    const double row = std::floor((y - 52) / 20);
    const double lineLeft = 52 + row * 20 < pictureBottom ? 16 + pictureWidth + 20 : 16;
    const auto shorter = (seen.seed >> (static_cast<std::uint32_t>(row) % 8 * 4)) & 7U;
    if (at.x >= lineLeft && at.x < width - 24 - 24.0 * shorter) {
      return mix(base, Rgb{0, 0, 0}, 0.45);
    }
  }
  return page;
}

std::vector<SimCompositor::Picture> SimCompositor::composite() const {
  std::vector<Picture> pictures;
  const auto screens = server_.screenFrames();
  const double primaryHeight = screens.empty() ? 0 : screens.front().height();
  // Painted back to front: each window over what is behind it; a desaturating own window grays
  // everything painted so far beneath it.
  std::vector<const SimWindowServer::Window*> shown;
  std::vector<bool> graying;
  std::vector<Style> styles;
  for (const auto& window : server_.windows()) {
    if (!server_.isOnScreen(window.number)) continue;
    const SimOwnWindow* ownWindow = own(window.number);
    const bool grays = ownWindow != nullptr && ownWindow->desaturates();
    if (!grays && paintsNothing(window)) continue;
    shown.push_back(&window);
    graying.push_back(grays);
    styles.push_back(grays ? Style{} : style(window.number));
  }
  for (const Rect& screen : screens) {
    const Rect cocoa = screen.standardized();
    Picture picture;
    picture.frame =
        Rect(cocoa.origin.x, primaryHeight - cocoa.maxY(), cocoa.size.width, cocoa.size.height);
    picture.width = static_cast<int>(
        std::clamp(std::round(cocoa.size.width), 0.0, static_cast<double>(maxPictureSide)));
    picture.height = static_cast<int>(
        std::clamp(std::round(cocoa.size.height), 0.0, static_cast<double>(maxPictureSide)));
    const auto count =
        static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
    picture.pixels.assign(count, wallpaperColor);
    picture.windows.assign(count, wallpaper);
    picture.grayed.assign(count, false);
    for (std::size_t i = shown.size(); i-- > 0;) {
      const SimWindowServer::Window& window = *shown[i];
      const Rect bounds = window.bounds.standardized();
      const auto [x0, x1] =
          span(bounds.minX(), bounds.maxX(), picture.frame.origin.x, picture.width);
      const auto [y0, y1] =
          span(bounds.minY(), bounds.maxY(), picture.frame.origin.y, picture.height);
      for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
          const std::size_t at = picture.at(x, y);
          if (graying[i]) {
            picture.pixels[at] = desaturate(picture.pixels[at]);
            picture.grayed[at] = true;
          } else {
            const Point inWindow{picture.frame.origin.x + x + 0.5 - bounds.minX(),
                                 picture.frame.origin.y + y + 0.5 - bounds.minY()};
            picture.pixels[at] = paint(styles[i], inWindow);
            picture.windows[at] = window.number;
            picture.grayed[at] = false;
          }
        }
      }
    }
    pictures.push_back(std::move(picture));
  }
  return pictures;
}

double SimCompositor::grayShare(WindowNumber window) const {
  std::size_t visible = 0, grayed = 0;
  for (const Picture& picture : composite()) {
    for (std::size_t i = 0; i < picture.windows.size(); ++i) {
      if (picture.windows[i] != window) continue;
      ++visible;
      if (picture.grayed[i]) ++grayed;
    }
  }
  return visible == 0 ? 0.0 : static_cast<double>(grayed) / static_cast<double>(visible);
}

std::optional<SimCompositor::WindowNumber> SimCompositor::clickAt(Point point) const {
  const auto screens = server_.screenFrames();
  const double primaryHeight = screens.empty() ? 0 : screens.front().height();
  const bool onAScreen = std::any_of(screens.begin(), screens.end(), [&](const Rect& screen) {
    const Rect cocoa = screen.standardized();
    return Rect(cocoa.origin.x, primaryHeight - cocoa.maxY(), cocoa.size.width, cocoa.size.height)
        .contains(point);
  });
  if (!onAScreen) return std::nullopt;
  for (const auto& window : server_.windows()) {
    if (!server_.isOnScreen(window.number) || window.desktopElement) continue;
    if (!window.bounds.standardized().contains(point)) continue;
    const SimOwnWindow* ownWindow = own(window.number);
    if (ownWindow != nullptr && ownWindow->ignoresMouseEvents()) continue;
    return window.number;
  }
  return std::nullopt;
}

std::string SimCompositor::renderText() const {
  const auto pictures = composite();
  // Letters in the order of the window numbers shown.
  std::map<WindowNumber, char> letters;
  for (const Picture& picture : pictures) {
    for (const WindowNumber window : picture.windows) {
      if (window != wallpaper) letters.emplace(window, '#');
    }
  }
  char next = 'A';
  for (auto& [window, letter] : letters) {
    if (next <= 'Z') letter = next++;
  }
  auto letterOf = [&](WindowNumber window) { return letters.at(window); };
  std::string text;
  for (std::size_t s = 0; s < pictures.size(); ++s) {
    const Picture& picture = pictures[s];
    text += "screen " + std::to_string(s + 1) + " (" + std::to_string(picture.width) + "x" +
            std::to_string(picture.height) + ")\n";
    const int columns = static_cast<int>(std::ceil(picture.width / cellWidth));
    const int rows = static_cast<int>(std::ceil(picture.height / cellHeight));
    for (int row = 0; row < rows; ++row) {
      for (int column = 0; column < columns; ++column) {
        const int x = std::min(picture.width - 1, static_cast<int>(column * cellWidth + 8));
        const int y = std::min(picture.height - 1, static_cast<int>(row * cellHeight + 16));
        const std::size_t at = picture.at(x, y);
        const WindowNumber window = picture.windows[at];
        if (window == wallpaper) {
          text += picture.grayed[at] ? ',' : '.';
          continue;
        }
        const char letter = letterOf(window);
        text += picture.grayed[at] ? static_cast<char>(std::tolower(letter)) : letter;
      }
      text += '\n';
    }
  }
  for (const auto& [window, letter] : letters) {
    const Look seen = look(window);
    char share[32];
    std::snprintf(share, sizeof share, "%.0f%%", grayShare(window) * 100);
    const SimWindowServer::Window* found = server_.window(window);
    const std::string alias =
        found && !found->name.empty() && found->name != seen.name ? found->name + "  " : "";
    text += std::string(1, letter) + "  " + std::to_string(window) + "  " + alias + seen.name +
            (seen.address ? "  " + *seen.address : std::string()) + "  gray " + share + "\n";
  }
  return text;
}

const char* SimCompositor::textLegend() {
  return "In the text pictures of the screen each character stands for 16 by 32 points: a letter "
         "for\neach window, upper case where it shows in color and lower case where it shows "
         "gray, \".\"\nfor the desktop. Under each picture a table gives each letter's window: "
         "its number,\nits name in the scenario, its title, the address its tab shows and how "
         "much of it shows\ngray.\n";
}

namespace {

// Writes `text` into the picture from (left, top) with dots of `scale` pixels, up to `right`.
void drawText(SimCompositor::Picture& picture, std::string_view text, int left, int top, int scale,
              Rgb color, int right) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    for (int row = 0; row < 5; ++row) {
      for (int column = 0; column < 3; ++column) {
        if (!fontDot(text[i], column, row)) continue;
        const int x0 = left + (static_cast<int>(i) * 4 + column) * scale;
        const int y0 = top + row * scale;
        for (int y = std::max(0, y0); y < std::min(picture.height, y0 + scale); ++y) {
          for (int x = std::max(0, x0); x < std::min({picture.width, right, x0 + scale}); ++x) {
            picture.pixels[picture.at(x, y)] = color;
          }
        }
      }
    }
  }
}

// A status item's symbol: a ring with two bars, the way a pause symbol in a circle looks.
void drawSymbol(SimCompositor::Picture& picture, double cx, double cy, Rgb color) {
  for (int y = static_cast<int>(cy) - 9; y <= static_cast<int>(cy) + 9; ++y) {
    for (int x = static_cast<int>(cx) - 9; x <= static_cast<int>(cx) + 9; ++x) {
      if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) continue;
      const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
      const double r = std::hypot(dx, dy);
      const bool ring = r >= 6 && r <= 7.6;
      const bool bar = std::fabs(dy) <= 3 && std::fabs(dx) >= 1 && std::fabs(dx) <= 2.6;
      if (ring || bar) picture.pixels[picture.at(x, y)] = color;
    }
  }
}

}  // namespace

SimCompositor::Picture SimCompositor::decorated(const Picture& picture,
                                                const std::optional<SimMenuBar>& menuBar,
                                                const std::string& caption) {
  Picture shown = picture;
  const Rgb ink{34, 34, 34};
  if (menuBar) {
    const int bar = std::min(shown.height, static_cast<int>(menuBarHeight));
    for (int y = 0; y < bar; ++y) {
      for (int x = 0; x < shown.width; ++x) {
        Rgb& pixel = shown.pixels[shown.at(x, y)];
        pixel = mix(pixel, Rgb{246, 246, 246}, 0.85);
      }
    }
    // The system's menu, then the front application's menus, its name in bold.
    for (int y = 7; y < 17 && y < bar; ++y) {
      for (int x = 14; x < 24 && x < shown.width; ++x) shown.pixels[shown.at(x, y)] = ink;
    }
    int left = 40;
    for (std::size_t i = 0; i < menuBar->menus.size(); ++i) {
      const std::string& title = menuBar->menus[i];
      drawText(shown, title, left, 7, 2, ink, shown.width);
      if (i == 0) drawText(shown, title, left + 1, 7, 2, ink, shown.width);
      left += static_cast<int>(textWidth(title, 2)) + (i == 0 ? 25 : 24);
    }
    // The status items from the right.
    int right = shown.width - 12;
    for (const auto& item : menuBar->statusItems) {
      if (!item.symbol.empty()) {
        drawSymbol(shown, right - 10, menuBarHeight / 2, ink);
        right -= 32;
      } else {
        const int width = static_cast<int>(textWidth(item.title, 2));
        drawText(shown, item.title, right - width, 7, 2, ink, shown.width);
        right -= width + 20;
      }
    }
  }
  if (!caption.empty()) {
    const int band = static_cast<int>(captionHeight);
    const std::size_t above = shown.pixels.size();
    const auto extra = static_cast<std::size_t>(shown.width) * static_cast<std::size_t>(band);
    shown.pixels.resize(above + extra, Rgb{40, 40, 40});
    shown.windows.resize(above + extra, wallpaper);
    shown.grayed.resize(above + extra, false);
    const int top = shown.height;
    shown.height += band;
    drawText(shown, caption, 16, top + (band - 15) / 2, 3, Rgb{240, 240, 240}, shown.width - 16);
  }
  return shown;
}

bool SimCompositor::writePng(const Picture& picture, const std::filesystem::path& path,
                             const std::string& description) {
  if (picture.width <= 0 || picture.height <= 0) return false;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
  std::vector<png_byte> row(static_cast<std::size_t>(picture.width) * 3);
  std::string key = "Description", value = description;
  bool written = false;
  // libpng reports its errors by longjmp back here; nothing with a destructor starts after it.
  if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {  // NOLINT(cert-err52-cpp)
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width),
                 static_cast<png_uint_32>(picture.height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!description.empty()) {
      png_text text{};
      text.compression = PNG_TEXT_COMPRESSION_NONE;
      text.key = key.data();
      text.text = value.data();
      text.text_length = value.size();
      png_set_text(png, info, &text, 1);
    }
    png_write_info(png, info);
    for (int y = 0; y < picture.height; ++y) {
      for (int x = 0; x < picture.width; ++x) {
        const Rgb pixel = picture.pixels[picture.at(x, y)];
        const auto i = static_cast<std::size_t>(x) * 3;
        row[i] = pixel.r;
        row[i + 1] = pixel.g;
        row[i + 2] = pixel.b;
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    written = true;
  }
  png_destroy_write_struct(png == nullptr ? nullptr : &png, info == nullptr ? nullptr : &info);
  return std::fclose(file) == 0 && written;
}

bool SimCompositor::writePng(const std::filesystem::path& path,
                             const Decoration& decoration) const {
  const auto pictures = composite();
  bool ok = !pictures.empty();
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    std::filesystem::path target = path;
    if (i > 0) {
      target.replace_filename(path.stem().string() + "-" + std::to_string(i + 1) +
                              path.extension().string());
    }
    const auto& menuBar = i == 0 ? decoration.menuBar : std::nullopt;
    ok =
        writePng(decorated(pictures[i], menuBar, decoration.caption), target, decoration.caption) &&
        ok;
  }
  return ok;
}

}  // namespace palewick
