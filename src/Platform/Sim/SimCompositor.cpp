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
constexpr int glyphScale = 2;  // each font dot is 2 by 2 pixels

// A 3-by-5 dot font: rows from the top, "1" a dot.
const std::map<char, std::array<const char*, 5>>& font() {
  static const std::map<char, std::array<const char*, 5>> glyphs{
      {'A', {"010", "101", "111", "101", "101"}}, {'B', {"110", "101", "110", "101", "110"}},
      {'C', {"011", "100", "100", "100", "011"}}, {'D', {"110", "101", "101", "101", "110"}},
      {'E', {"111", "100", "110", "100", "111"}}, {'F', {"111", "100", "110", "100", "100"}},
      {'G', {"011", "100", "101", "101", "011"}}, {'H', {"101", "101", "111", "101", "101"}},
      {'I', {"111", "010", "010", "010", "111"}}, {'J', {"001", "001", "001", "101", "010"}},
      {'K', {"101", "101", "110", "101", "101"}}, {'L', {"100", "100", "100", "100", "111"}},
      {'M', {"101", "111", "111", "101", "101"}}, {'N', {"110", "101", "101", "101", "101"}},
      {'O', {"010", "101", "101", "101", "010"}}, {'P', {"110", "101", "110", "100", "100"}},
      {'Q', {"010", "101", "101", "110", "011"}}, {'R', {"110", "101", "110", "101", "101"}},
      {'S', {"011", "100", "010", "001", "110"}}, {'T', {"111", "010", "010", "010", "010"}},
      {'U', {"101", "101", "101", "101", "111"}}, {'V', {"101", "101", "101", "101", "010"}},
      {'W', {"101", "101", "111", "111", "101"}}, {'X', {"101", "101", "010", "101", "101"}},
      {'Y', {"101", "101", "010", "010", "010"}}, {'Z', {"111", "001", "010", "100", "111"}},
      {'0', {"111", "101", "101", "101", "111"}}, {'1', {"010", "110", "010", "010", "111"}},
      {'2', {"110", "001", "010", "100", "111"}}, {'3', {"110", "001", "010", "001", "110"}},
      {'4', {"101", "101", "111", "001", "001"}}, {'5', {"111", "100", "110", "001", "110"}},
      {'6', {"011", "100", "111", "101", "111"}}, {'7', {"111", "001", "010", "010", "010"}},
      {'8', {"111", "101", "111", "101", "111"}}, {'9', {"111", "101", "111", "001", "110"}},
      {'.', {"000", "000", "000", "000", "010"}}, {'-', {"000", "000", "111", "000", "000"}},
      {'/', {"001", "001", "010", "100", "100"}}, {':', {"000", "010", "000", "010", "000"}},
  };
  return glyphs;
}

bool fontDot(char c, int column, int row) {
  const auto found = font().find(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  if (found == font().end()) return false;
  return found->second[static_cast<std::size_t>(row)][column] == '1';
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
  std::string name = !found->name.empty()    ? found->name
                     : !found->title.empty() ? found->title
                                             : "window " + std::to_string(window);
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
  const double hue = static_cast<double>(fnv(host.empty() ? seen.name : host) % 3600) / 10.0;
  return {std::move(seen.name), hueColor(hue)};
}

Rgb SimCompositor::paint(WindowNumber window, Point at) const { return paint(style(window), at); }

Rgb SimCompositor::paint(const Style& seen, Point at) {
  const Rgb base = seen.base;
  if (at.y < titleBarHeight) {
    // The name in dark dots on a light tint of the site's color.
    const int column = static_cast<int>(std::floor(at.x - 8)) / glyphScale;
    const int row = static_cast<int>(std::floor(at.y - 6)) / glyphScale;
    if (at.x >= 8 && at.y >= 6 && row < 5) {
      const auto glyph = static_cast<std::size_t>(column / 4);
      if (glyph < seen.name.size() && column % 4 < 3 &&
          fontDot(seen.name[glyph], column % 4, row)) {
        return mix(base, Rgb{0, 0, 0}, 0.6);
      }
    }
    return mix(base, Rgb{255, 255, 255}, 0.6);
  }
  // The site: a darker header band, then its page.
  if (at.y < titleBarHeight + 40) return mix(base, Rgb{0, 0, 0}, 0.3);
  return base;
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
    text += std::string(1, letter) + "  " + std::to_string(window) + "  " + seen.name +
            (seen.address ? "  " + *seen.address : std::string()) + "  gray " + share + "\n";
  }
  return text;
}

bool SimCompositor::writePng(const Picture& picture, const std::filesystem::path& path) {
  if (picture.width <= 0 || picture.height <= 0) return false;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
  std::vector<png_byte> row(static_cast<std::size_t>(picture.width) * 3);
  bool written = false;
  // libpng reports its errors by longjmp back here; nothing with a destructor starts after it.
  if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {  // NOLINT(cert-err52-cpp)
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width),
                 static_cast<png_uint_32>(picture.height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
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

bool SimCompositor::writePng(const std::filesystem::path& path) const {
  const auto pictures = composite();
  bool ok = !pictures.empty();
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    std::filesystem::path target = path;
    if (i > 0) {
      target.replace_filename(path.stem().string() + "-" + std::to_string(i + 1) +
                              path.extension().string());
    }
    ok = writePng(pictures[i], target) && ok;
  }
  return ok;
}

}  // namespace palewick
