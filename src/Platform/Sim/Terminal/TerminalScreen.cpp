/*
 * Composes the simulated desktop into one grid of cells with a parallel array of colors. compose()
 * first fixes the layout (key line, caption, extent of the screens), then the view's position, and
 * then paints from back to front: windows, dimming, modals, menus, menu bar, caption, key line.
 * The drawing helpers read view_, viewColumn_ and viewRow_, so they are right only after that
 * layout. Windows are kept in cells of the screens and become terminal cells by subtracting the
 * view's corner. The view's position and front_ last from one composition to the next.
 */
#include "Platform/Sim/Terminal/TerminalScreen.h"

#include <algorithm>
#include <cmath>

#include "Platform/Sim/SimDesktop.h"
#include "Platform/UI/Layout.h"

namespace palewick {

namespace {

// Floor, not a plain cast, which rounds toward zero: at 8 points a column, x = -4 must give column
// -1, while a cast would give 0 and pull a window that hangs over the left edge inward.
int column(double x) { return static_cast<int>(std::floor(x / ui::pointsPerColumn)); }
int row(double y) { return static_cast<int>(std::floor(y / ui::pointsPerRow)); }

// Colors the half-open rectangle [x0, x1) by [y0, y1), cut to the grid, so callers may pass
// corners that lie outside it.
void tint(TerminalScreen::Frame& frame, int x0, int y0, int x1, int y1, std::uint8_t color) {
  const int columns = frame.cells.columns();
  for (int y = std::max(0, y0); y < std::min(frame.cells.rows(), y1); ++y) {
    for (int x = std::max(0, x0); x < std::min(columns, x1); ++x) {
      frame.colors[static_cast<size_t>(y) * static_cast<size_t>(columns) + static_cast<size_t>(x)] =
          color;
    }
  }
}

// Copies a rendered grid to (x, y) cell by cell, then resets the colors beneath it, so that what
// is drawn on top does not keep the color of a window it covers.
void place(TerminalScreen::Frame& frame, const ui::CellGrid& grid, int x, int y,
           const ui::CellClip& clip) {
  for (int gy = 0; gy < grid.rows(); ++gy) {
    for (int gx = 0; gx < grid.columns(); ++gx) {
      const auto& cell = grid.at(gx, gy);
      // A cell of width 0 has no text of its own to write: the wide character to its left covers
      // it.
      if (cell.width == 0) continue;
      const int sx = x + gx, sy = y + gy;
      // A wide character needs both its cells inside the clip; with only one inside it is left out
      // whole.
      if (!clip.contains(sx, sy) || (cell.width == 2 && !clip.contains(sx + 1, sy))) continue;
      frame.cells.write(sx, sy, cell.text, cell.attributes, clip);
    }
  }
  tint(frame, std::max(x, clip.x0), std::max(y, clip.y0), std::min(x + grid.columns(), clip.x1),
       std::min(y + grid.rows(), clip.y1), TerminalScreen::plain);
}

// A menu item's key equivalent as it is typed here: Command is Alt.
std::string keyText(const ui::MenuItem& item) {
  // The submenu mark comes first, so an item with both a submenu and a key equivalent shows only
  // the mark.
  if (item.hasSubmenu()) return "▸";
  if (item.keyEquivalent().empty()) return {};
  return "Alt-" + item.keyEquivalent();
}

constexpr std::string_view entryGap = "  ";

// The key line's entries, in order.
std::vector<std::string> entriesOf(const std::string& help) {
  // For "a  b" the gap is found at 1, "a" is taken and the search goes on from 3; no further gap
  // is found, so "b" runs to the end. Four blanks in a row give an empty piece, which is skipped.
  std::vector<std::string> entries;
  std::size_t from = 0;
  while (from < help.size()) {
    auto at = help.find(entryGap, from);
    if (at == std::string::npos) at = help.size();
    if (at > from) entries.push_back(help.substr(from, at - from));
    from = at + entryGap.size();
  }
  return entries;
}

// The key line broken into rows of at most `columns` between its entries, the last row taking
// what is left (cut where it does not fit) once there are `rows`.
std::vector<std::string> wrapped(const std::string& help, int columns, int rows) {
  // Starts with one empty row, so the result is never empty and callers may use back(). With 10
  // columns and 2 rows, "aaaa  bbbb  cccc  dddd" fills the first row with "aaaa  bbbb" (exactly
  // 10); adding "cccc" would make 16, so it opens the second row, which then takes everything
  // left.
  std::vector<std::string> lines{""};
  for (const auto& entry : entriesOf(help)) {
    // Fetched anew for each entry, because push_back below may move the strings.
    auto& line = lines.back();
    const std::string longer = line.empty() ? entry : line + std::string(entryGap) + entry;
    if (line.empty() || ui::UnicodeText::width(longer) <= columns ||
        static_cast<int>(lines.size()) == rows) {
      line = longer;
    } else {
      lines.push_back(entry);
    }
  }
  return lines;
}

// Measures the last row, since that is the one that takes what is left whatever its width.
bool fits(const std::string& help, int columns, int rows) {
  const auto lines = wrapped(help, columns, rows);
  return ui::UnicodeText::width(lines.back()) <= columns;
}

// A caption broken at blanks into rows of at most `width` cells, two at most (the second cut
// with "…" where it is still too long).
std::vector<std::string> captionLines(const std::string& caption, int width) {
  if (caption.empty()) return {};
  if (ui::UnicodeText::width(caption) <= width) return {caption};
  // Grows the first row one word at a time. With width 10, "Opening the file now" keeps "Opening",
  // because "Opening the" is 11, and leaves "the file now" for the second row, which is cut when
  // it is drawn. The first word is taken even if it is too wide by itself.
  std::string first;
  std::size_t at = 0;
  while (at < caption.size()) {
    const auto blank = caption.find(' ', at + 1);
    const std::string longer = caption.substr(0, blank);
    if (!first.empty() && ui::UnicodeText::width(longer) > width) break;
    first = longer;
    at = blank == std::string::npos ? caption.size() : blank;
  }
  // Reached with a caption of a single word too wide for the row: there is no blank to break at,
  // so it stays one row.
  if (at >= caption.size()) return {first};
  return {first, caption.substr(at + 1)};
}

}  // namespace

int TerminalScreen::keyLineRows(const std::string& help, int columns) {
  return ui::UnicodeText::width(help) > columns ? keyLineRowsAtMost : 1;
}

void TerminalScreen::pan(int columns, int rows) {
  viewColumn_ += columns;
  viewRow_ += rows;
  clampView();
}

// A terminal row shows the screens' row viewRow_ plus its own number, so the last desktop row
// shows viewRow_ + deskEnd - 1. With 50 rows of screens and deskEnd 22, viewRow_ may reach 28,
// where terminal row 21 shows row 49. The max with 0 also keeps the upper bound from falling below
// the lower one, which std::clamp requires.
void TerminalScreen::clampView() {
  viewColumn_ = std::clamp(viewColumn_, 0, std::max(0, view_.extentColumns - view_.columns));
  viewRow_ = std::clamp(viewRow_, 0, std::max(0, view_.extentRows - view_.deskEnd));
}

// Pans no further than needed to show the rectangle, given in cells of the screens. With 80
// columns and the view at 0, a window from 70 to 100 moves the view to 20. One larger than the
// view is aligned at its left or top edge, so that its title shows.
void TerminalScreen::reveal(int x0, int y0, int x1, int y1) {
  if (x1 - x0 > view_.columns || x0 < viewColumn_) {
    viewColumn_ = x0;
  } else if (x1 > viewColumn_ + view_.columns) {
    viewColumn_ = x1 - view_.columns;
  }
  // The screens' rows from viewRow_ + deskTop on show below the menu bar.
  const int shown = view_.deskEnd - view_.deskTop;
  if (y1 - y0 > shown || y0 < viewRow_ + view_.deskTop) {
    viewRow_ = y0 - view_.deskTop;
  } else if (y1 > viewRow_ + view_.deskEnd) {
    viewRow_ = y1 - view_.deskEnd;
  }
  clampView();
}

std::int32_t TerminalScreen::ownPID() const {
  // The application's own record of its process: its client is gone once it has ended.
  return application_ && application_->process() ? application_->process()->processIdentifier() : 0;
}

// Finds the window in front and pans to it only when it differs from the one last followed. While
// the same window stays in front, the view is left where the person panned it, even if the window
// moves.
void TerminalScreen::followFront() {
  const auto& server = desktop_.windowServer();
  const std::int32_t own = ownPID();
  // The server lists windows front to back, so the first one that passes is in front.
  for (const auto& window : server.windows()) {
    if (!server.isOnScreen(window.number) || window.desktopElement || window.alpha <= 0 ||
        window.layer >= SimWindowServer::mainMenuLayer) {
      continue;
    }
    // Our own windows that are no window of the application (overlays) are never in front.
    if (application_ && window.ownerPID == own && !application_->window(window.number)) continue;
    if (window.number == front_) return;
    front_ = window.number;
    const Rect b = window.bounds.standardized();
    // At least two cells each way, the same least size drawForeign() gives a window.
    reveal(column(b.minX()), row(b.minY()), std::max(column(b.minX()) + 2, column(b.maxX())),
           std::max(row(b.minY()) + 2, row(b.maxY())));
    return;
  }
  // Forgets the last window when none qualifies, so that the same one is revealed again when it
  // returns.
  front_ = 0;
}

// Takes off the most rows the key line may use, not those it uses now, so the screen's size does
// not change with the help text. The menu bar's row is included: 80 by 24 cells give 80 by 22, or
// 640 by 352 points.
Rect TerminalScreen::screenFrame(int columns, int rows) {
  return {0, 0, std::max(0, columns) * ui::pointsPerColumn,
          std::max(0, rows - keyLineRowsAtMost) * ui::pointsPerRow};
}

void TerminalScreen::drawForeign(Frame& frame, const SimWindowServer::Window& window) {
  const Rect b = window.bounds.standardized();
  // Written as a negated comparison so that a NaN size is turned away too.
  if (!(b.width() > 0) || !(b.height() > 0)) return;
  // In the terminal's cells: the screens' cells less the view's corner.
  const int sx0 = column(b.minX()), sy0 = row(b.minY());
  const int x0 = sx0 - viewColumn_, y0 = sy0 - viewRow_;
  const int x1 = std::max(sx0 + 2, column(b.maxX())) - viewColumn_;
  const int y1 = std::max(sy0 + 2, row(b.maxY())) - viewRow_;
  const ui::CellClip clip{0, view_.deskTop, frame.cells.columns(), view_.deskEnd};
  ui::CellAttributes inside;
  for (int y = std::max(y0, clip.y0); y < std::min(y1, clip.y1); ++y) {
    for (int x = std::max(x0, clip.x0); x < std::min(x1, clip.x1); ++x) {
      // Compared with the window's real corners, not the clipped ones: a window cut by the view's
      // edge shows no border along the cut.
      const bool edge = y == y0 || y == y1 - 1 || x == x0 || x == x1 - 1;
      std::string_view glyph = " ";
      if (edge) {
        glyph = (y == y0 || y == y1 - 1) ? "─" : "│";
        if (y == y0 && x == x0) glyph = "┌";
        if (y == y0 && x == x1 - 1) glyph = "┐";
        if (y == y1 - 1 && x == x0) glyph = "└";
        if (y == y1 - 1 && x == x1 - 1) glyph = "┘";
      }
      ui::CellAttributes a = inside;
      a.chrome = edge;
      frame.cells.write(x, y, glyph, a, clip);
    }
  }
  // The title bar shows the page title; below it the address bar, then a plain picture of the
  // page: a band with the site's name, a picture and lines of text.
  ui::CellAttributes titleAttributes;
  titleAttributes.bold = true;
  const std::string title = window.shownTitle();
  // The clip leaves out both corners, so a long title cannot run over the frame.
  frame.cells.write(
      x0 + 2, y0, title.empty() ? std::string() : " " + title + " ", titleAttributes,
      ui::CellClip{std::max(clip.x0, x0 + 1), clip.y0, std::min(clip.x1, x1 - 1), clip.y1});
  const ui::CellClip inner{std::max(clip.x0, x0 + 1), std::max(clip.y0, y0 + 1),
                           std::min(clip.x1, x1 - 1), std::min(clip.y1, y1 - 1)};
  // The next free row inside the frame; an address bar moves it down by one.
  int page = y0 + 1;
  if (window.tab) {
    ui::CellAttributes field;
    field.underline = true;
    frame.cells.paint(x0 + 2, x1 - 2, page, field, inner);
    frame.cells.write(x0 + 2, page, *window.tab, field,
                      ui::CellClip{inner.x0, inner.y0, std::min(inner.x1, x1 - 2), inner.y1});
    ++page;
  }
  ui::CellAttributes band;
  band.reverse = true;
  frame.cells.paint(x0 + 1, x1 - 1, page, band, inner);
  band.bold = true;
  const std::string site = window.tab ? window.tabHost() : window.title;
  frame.cells.write(x0 + 2, page, site, band, inner);
  // A window 40 cells wide has width 36, a picture 36 * 2 / 5 = 14 wide and min(5, 14 / 4) = 3
  // rows tall. In a very narrow window the picture's width comes out as 0 and its loop draws
  // nothing.
  const int width = x1 - x0 - 4;
  const int pictureWidth = std::min(24, width * 2 / 5);
  const int pictureBottom = page + 2 + std::min(5, pictureWidth / 4);
  ui::CellAttributes text;
  text.foreground = ui::ForegroundStyle::secondary;
  for (int y = page + 2; y < y1 - 1; ++y) {
    int left = x0 + 2;
    if (y < pictureBottom) {
      for (int x = left; x < left + pictureWidth; ++x) frame.cells.write(x, y, "▒", {}, inner);
      // Lines beside the picture start two cells after it; below it they go back to the left
      // margin.
      left += pictureWidth + 2;
    }
    if ((y - page) % 2 != 0) continue;
    // Gives the lines uneven ends without randomness: 2, 4, 6, 8 and 10 rows below the band they
    // are 12, 9, 6, 3 and 0 cells shorter. Counting from the band, not from the screen, keeps the
    // pattern still while the view pans.
    const int shorter = static_cast<int>((static_cast<unsigned>(y - page) * 7U) % 5U) * 3;
    for (int x = left; x < x1 - 3 - shorter; ++x) frame.cells.write(x, y, "━", text, inner);
  }
  // The remainder keeps the result within 1 to 6, so it cannot meet `gray`, which is 7. Process
  // 100 gives 100 % 6 = 4 and color 5.
  const auto appColor = static_cast<std::uint8_t>(
      firstAppColor + static_cast<std::uint32_t>(window.ownerPID) % appColors);
  const int columns = frame.cells.columns();
  for (int y = std::max(y0, clip.y0); y < std::min(y1, clip.y1); ++y) {
    for (int x = std::max(x0, clip.x0); x < std::min(x1, clip.x1); ++x) {
      // The picture is asked in cells of the screens, so the view's corner is added back.
      const bool grayed = picture_ && picture_->isGray(window, x + viewColumn_, y + viewRow_);
      frame.colors[static_cast<size_t>(y) * static_cast<size_t>(columns) + static_cast<size_t>(x)] =
          grayed ? std::uint8_t{gray} : appColor;
    }
  }
}

// Draws the chain of open menus, each level placed from the one before it. `right` is the column
// where the first menu ends when it hangs from the right; `left`, if set, is where it starts
// instead. `bottom` is the first row menus may not touch.
void TerminalScreen::drawMenus(Frame& frame, int right, std::optional<int> left, int bottom) {
  if (!menus_ || !menus_->isOpen()) return;
  const int columns = frame.cells.columns(), rows = bottom + 1;
  const ui::CellClip clip{0, 1, columns, bottom};
  int top = 1;
  for (const auto& level : menus_->levels()) {
    const auto& items = level.menu->items();
    // "✓ " title, two blanks, key equivalent or "▸".
    int titles = 0, keys = 0;
    for (const auto& item : items) {
      titles = std::max(titles, ui::UnicodeText::width(item->title()));
      keys = std::max(keys, ui::UnicodeText::width(keyText(*item)));
    }
    // Two cells for the check mark, the title, two blanks and the keys if any item has one, and a
    // blank at the end. Titles of 10 and keys of 5 give 20, or 22 with the borders.
    const int inner = 2 + titles + (keys > 0 ? 2 + keys : 0) + 1;
    const int width = inner + 2, height = static_cast<int>(items.size()) + 2;
    // Hanging from the left (a menu of the menu bar), each submenu to the right of its parent;
    // else from the right, each to the left.
    const int x0 =
        left ? std::max(0, std::min(*left, columns - width)) : std::max(0, right - width);
    // Moves a menu up when it would pass the bottom: with `bottom` 21, a height of 8 and `top` 16
    // it starts at row 13. One taller than the desktop starts at row 1 and is cut below.
    const int y0 = std::min(top, std::max(1, rows - 1 - height));
    ui::CellAttributes border;
    border.chrome = true;
    for (int y = y0; y < y0 + height; ++y) {
      for (int x = x0; x < x0 + width; ++x) {
        const bool h = y == y0 || y == y0 + height - 1, v = x == x0 || x == x0 + width - 1;
        std::string_view glyph = h ? "─" : v ? "│" : " ";
        if (h && v) {
          glyph = y == y0 ? (x == x0 ? "┌" : "┐") : (x == x0 ? "└" : "┘");
        }
        frame.cells.write(x, y, glyph, v || h ? border : ui::CellAttributes{}, clip);
      }
    }
    tint(frame, x0, y0, x0 + width, y0 + height, plain);
    // Falls back to the first item's row when none is highlighted.
    int highlightedRow = y0 + 1;
    for (std::size_t i = 0; i < items.size(); ++i) {
      const auto& item = *items[i];
      const int y = y0 + 1 + static_cast<int>(i);
      if (item.isSeparatorItem()) {
        frame.cells.write(x0, y, "├", border, clip);
        for (int x = x0 + 1; x < x0 + width - 1; ++x) frame.cells.write(x, y, "─", border, clip);
        frame.cells.write(x0 + width - 1, y, "┤", border, clip);
        continue;
      }
      ui::CellAttributes a;
      a.disabled = !item.isEnabled();
      a.reverse = level.highlighted == i;
      if (a.reverse) highlightedRow = y;
      frame.cells.paint(x0 + 1, x0 + width - 1, y, a, clip);
      const ui::CellClip row{x0 + 1, y, x0 + width - 1, y + 1};
      if (item.state() == ui::ControlStateValue::on) frame.cells.write(x0 + 1, y, "✓", a, row);
      frame.cells.write(x0 + 3, y, item.title(), a, row);
      const auto key = keyText(item);
      if (!key.empty()) {
        // Right aligned, ending one blank before the border.
        frame.cells.write(x0 + width - 2 - ui::UnicodeText::width(key), y, key, a, row);
      }
    }
    // The next level meets this menu's outer edge on the side it opens to, with its top border
    // level with the highlighted item.
    right = x0;
    if (left) left = x0 + width;
    top = highlightedRow;
  }
}

void TerminalScreen::drawModal(Frame& frame, const Modal& modal, int bottom) {
  const int columns = frame.cells.columns(), rows = bottom + 1;
  const ui::CellClip desk{0, 1, columns, bottom};
  auto& view = *modal.view;
  const ui::WindowChrome chrome{.title = modal.title,
                                .closable = false,
                                .zoomable = false,
                                .zoomEnabled = false,
                                .isKey = true};
  const auto grid = view.render(chrome, modal.contentSize);
  // Centred across, but with a third of the free rows above: 10 rows in 22 start at row 4. The
  // lower limit of 1 keeps the title off the menu bar.
  place(frame, grid, std::max(0, (columns - grid.columns()) / 2),
        std::max(1, (rows - grid.rows()) / 3), desk);
}

void TerminalScreen::dim(Frame& frame) {
  const int columns = frame.cells.columns();
  const ui::CellClip desk{0, view_.deskTop, columns, view_.deskEnd};
  ui::CellAttributes dimmed;
  dimmed.disabled = true;
  for (int y = view_.deskTop; y < view_.deskEnd; ++y) {
    frame.cells.paint(0, columns, y, dimmed, desk);
  }
  // Drops the applications' colors as well, which the attributes painted above do not touch.
  tint(frame, 0, view_.deskTop, columns, view_.deskEnd, plain);
  const std::string label =
      dimmed_ == Dimmed::screenLocked ? "  screen locked  " : "  displays asleep  ";
  const int width = ui::UnicodeText::width(label);
  const int y = view_.deskTop + (view_.deskEnd - view_.deskTop) / 2;
  ui::CellAttributes shown;
  shown.reverse = true;
  shown.bold = true;
  frame.cells.write(std::max(0, (columns - width) / 2), y, label, shown, desk);
}

void TerminalScreen::drawKeyLine(Frame& frame, int rows) {
  const int columns = frame.cells.columns(), total = frame.cells.rows();
  ui::CellAttributes help;
  help.foreground = ui::ForegroundStyle::secondary;
  // Wrapped again for the rows really given, which on a low terminal are fewer than the layout
  // would like; the last row then takes the rest and is cut at its end.
  const auto lines = wrapped(keyLine_, columns, rows);
  for (int i = 0; i < rows && i < static_cast<int>(lines.size()); ++i) {
    const int y = total - rows + i;
    const auto fitted = ui::UnicodeText::fitted(lines[static_cast<std::size_t>(i)], columns,
                                                ui::TruncationMode::tail);
    frame.cells.write(0, y, fitted.graphemes, help, ui::CellClip{0, y, columns, y + 1});
  }
}

TerminalScreen::Frame TerminalScreen::compose(int columns, int rows) {
  // At least one column and two rows, for the menu bar and the key line. Both sizes are then read
  // back from the grid, since the color array must match it and not the request.
  Frame frame{ui::CellGrid(std::max(1, columns), std::max(2, rows)), {}};
  columns = frame.cells.columns();
  rows = frame.cells.rows();
  frame.colors.assign(static_cast<size_t>(columns) * static_cast<size_t>(rows), plain);
  const auto& server = desktop_.windowServer();

  // The view over the screens, below the menu bar and above the key line; where it pans, the
  // key line says how.
  // The screens, and the windows that hang over their edges, can be reached.
  int extentColumns = 0, extentRows = 0;
  // In whole cells, as windows are drawn: a screen's last part of a row, less than a cell,
  // shows nothing.
  const auto reach = [&](const Rect& bounds) {
    // Uses the same rounding and least size as drawForeign(), so the view can reach exactly the
    // cells that get drawn.
    const Rect b = bounds.standardized();
    extentColumns = std::max(extentColumns, std::max(column(b.minX()) + 2, column(b.maxX())));
    extentRows = std::max(extentRows, std::max(row(b.minY()) + 2, row(b.maxY())));
  };
  for (const Rect& screen : server.screenFrames()) reach(screen);
  for (const auto& window : server.windows()) {
    if (server.isOnScreen(window.number) && !window.desktopElement && window.alpha > 0) {
      reach(window.bounds);
    }
  }
  view_.columns = columns;
  view_.rows = rows;
  view_.deskTop = 1;
  const auto layOut = [&] {
    // The key line may take its second row only from 5 rows up. On 24 rows a two-row key line
    // gives deskEnd 22, and a one-row caption makes it 21.
    view_.deskEnd = rows - (rows >= 3 + keyLineRowsAtMost ? keyLineRows(keyLine_, columns) : 1);
    // The caption's own rows, while the desktop keeps more than one.
    captionRows_ = 0;
    const auto captionRows = static_cast<int>(captionLines(caption_, columns - 2).size());
    // Stops while one desktop row is left (deskEnd 2), so a caption may get fewer rows than it has
    // lines.
    while (captionRows_ < captionRows && view_.deskEnd > 2) {
      --view_.deskEnd;
      ++captionRows_;
    }
    view_.extentColumns = std::max(columns, extentColumns);
    view_.extentRows = std::max(view_.deskEnd, extentRows);
  };
  const auto join = [](const std::vector<std::string>& parts) {
    std::string line;
    for (const auto& part : parts) {
      if (!part.empty()) line += (line.empty() ? "" : std::string(entryGap)) + part;
    }
    return line;
  };
  // The window's keys in their short words where the long ones would be cut.
  const auto keyLineFor = [&](bool withPan) {
    const std::string pan = withPan ? "S-Arrows pan" : "";
    std::string full = join({help_, pan, windowKeys_});
    if (shortWindowKeys_.empty() || fits(full, columns, keyLineRowsAtMost)) return full;
    return join({help_, pan, shortWindowKeys_});
  };
  // Laid out first without the panning hint, because pans() can be answered only once view_ is
  // filled; the hint may then need another row, hence the second layout.
  keyLine_ = keyLineFor(false);
  layOut();
  if (pans()) {
    // A longer key line only leaves fewer rows for the desktop: the view still pans.
    keyLine_ = keyLineFor(true);
    layOut();
  }
  // The terminal or the screens may have shrunk since the last composition, so the old position is
  // brought into range before followFront() compares a window with it.
  clampView();
  followFront();

  // Has to come before the windows are drawn, as drawForeign() asks it about their cells.
  if (picture_) picture_->prepare();
  const std::int32_t own = ownPID();
  const ui::CellClip desk{0, view_.deskTop, columns, view_.deskEnd};
  const auto& windows = server.windows();
  // From the back of the list to its front, so that nearer windows cover farther ones.
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    const auto& window = *it;
    if (!server.isOnScreen(window.number) || window.desktopElement || window.alpha <= 0) continue;
    if (application_ && window.ownerPID == own) {
      // A window of our process that the application does not know is skipped here and does not
      // fall through to the framed box.
      if (auto* ours = application_->window(window.number)) {
        place(frame, ours->render(), column(window.bounds.minX()) - viewColumn_,
              row(window.bounds.minY()) - viewRow_, desk);
      }
    } else if (window.layer < SimWindowServer::mainMenuLayer) {
      drawForeign(frame, window);
    }
  }
  if (dimmed_ != Dimmed::no) dim(frame);

  // Drawn after the dimming, so modals stay readable on a dimmed desktop, with the system's modal
  // over the application's.
  if (modal_ && modal_->view) drawModal(frame, *modal_, view_.deskEnd);
  if (systemModal_ && systemModal_->view) drawModal(frame, *systemModal_, view_.deskEnd);

  // The menu bar: where each title starts.
  std::vector<int> titleColumns;
  {
    // Must advance as the drawing loop below does, title width plus 2, or an open menu would hang
    // beside its title. After a first title 8 cells wide the second starts at column 11.
    int x = 1;
    for (const auto& title : menuBar_.menus) {
      titleColumns.push_back(x);
      x += ui::UnicodeText::width(title) + 2;
    }
  }
  std::optional<int> left;
  // An index past the last title counts as none open, and the menus hang from the right.
  if (menuBar_.open && *menuBar_.open < titleColumns.size()) {
    left = titleColumns[*menuBar_.open] - 1;
  }
  drawMenus(frame, columns, left, view_.deskEnd);

  // The menu bar.
  ui::CellAttributes bar;
  bar.reverse = true;
  const ui::CellClip top{0, 0, columns, 1};
  frame.cells.paint(0, columns, 0, bar, top);
  int x = 1;
  for (size_t i = 0; i < menuBar_.menus.size(); ++i) {
    ui::CellAttributes menu = bar;
    menu.bold = i == 0;
    // An open title shows the other way round, as the menu hanging from it.
    menu.reverse = menuBar_.open != i;
    x = frame.cells.write(x, 0, menuBar_.menus[i], menu, top) + 2;
  }
  int right = columns - 1;
  if (!menuBar_.statusItem.empty()) {
    const auto width =
        ui::UnicodeText::fitted(menuBar_.statusItem, columns, ui::TruncationMode::tail);
    // A status item too wide for the space starts after the titles and loses its end instead of
    // covering them.
    right = std::max(x, columns - 1 - width.width);
    frame.cells.write(right, 0, width.graphemes, bar, top);
  }
  // Before the status item: the note, and where the view stands over larger screens.
  std::string note = menuBar_.note;
  if (view_.extentColumns > columns || view_.extentRows > view_.deskEnd) {
    // Counts from 1: a view at column 20 with 80 of 160 columns reads "21-100/160". The rows begin
    // after the one the menu bar covers, so an unpanned view with deskEnd 22 over 50 rows reads
    // "2-22/50".
    const auto range = [](int from, int count, int extent) {
      return std::to_string(from + 1) + "-" + std::to_string(std::min(extent, from + count)) + "/" +
             std::to_string(extent);
    };
    const std::string mark =
        "view " + range(viewColumn_, columns, view_.extentColumns) + " x " +
        range(viewRow_ + view_.deskTop, view_.deskEnd - view_.deskTop, view_.extentRows);
    note = note.empty() ? mark : note + "  " + mark;
  }
  // Two blanks stay before the status item; with no cell left beyond them the note is dropped.
  if (!note.empty() && right - 2 > x) {
    const auto fitted = ui::UnicodeText::fitted(note, right - 2 - x, ui::TruncationMode::tail);
    frame.cells.write(right - 2 - fitted.width, 0, fitted.graphemes, bar, top);
  }
  if (captionRows_ > 0) {
    ui::CellAttributes said;
    said.reverse = true;
    said.bold = true;
    // Broken at the same width as in the layout, so there are at least captionRows_ lines to
    // index.
    const auto lines = captionLines(caption_, columns - 2);
    for (int i = 0; i < captionRows_; ++i) {
      const int y = view_.deskEnd + i;
      const ui::CellClip captionRow{0, y, columns, y + 1};
      frame.cells.paint(0, columns, y, said, captionRow);
      const auto fitted = ui::UnicodeText::fitted(lines[static_cast<std::size_t>(i)], columns - 2,
                                                  ui::TruncationMode::tail);
      frame.cells.write(1, y, fitted.graphemes, said, captionRow);
    }
    tint(frame, 0, view_.deskEnd, columns, view_.deskEnd + captionRows_, plain);
  }
  // The key line gets exactly the rows the layout left: 24 rows less deskEnd 21 and one caption
  // row make 2.
  drawKeyLine(frame, rows - view_.deskEnd - captionRows_);
  return frame;
}

}  // namespace palewick
