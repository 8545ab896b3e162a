#include "Platform/Sim/Terminal/TerminalScreen.h"

#include <algorithm>
#include <cmath>

#include "Platform/Sim/SimDesktop.h"
#include "Platform/UI/Layout.h"

namespace palewick {

namespace {

int column(double x) { return static_cast<int>(std::floor(x / ui::pointsPerColumn)); }
int row(double y) { return static_cast<int>(std::floor(y / ui::pointsPerRow)); }

void tint(TerminalScreen::Frame& frame, int x0, int y0, int x1, int y1, std::uint8_t color) {
  const int columns = frame.cells.columns();
  for (int y = std::max(0, y0); y < std::min(frame.cells.rows(), y1); ++y) {
    for (int x = std::max(0, x0); x < std::min(columns, x1); ++x) {
      frame.colors[static_cast<size_t>(y) * static_cast<size_t>(columns) + static_cast<size_t>(x)] =
          color;
    }
  }
}

void place(TerminalScreen::Frame& frame, const ui::CellGrid& grid, int x, int y,
           const ui::CellClip& clip) {
  for (int gy = 0; gy < grid.rows(); ++gy) {
    for (int gx = 0; gx < grid.columns(); ++gx) {
      const auto& cell = grid.at(gx, gy);
      if (cell.width == 0) continue;
      const int sx = x + gx, sy = y + gy;
      if (!clip.contains(sx, sy) || (cell.width == 2 && !clip.contains(sx + 1, sy))) continue;
      frame.cells.write(sx, sy, cell.text, cell.attributes, clip);
    }
  }
  tint(frame, std::max(x, clip.x0), std::max(y, clip.y0), std::min(x + grid.columns(), clip.x1),
       std::min(y + grid.rows(), clip.y1), TerminalScreen::plain);
}

}  // namespace

Rect TerminalScreen::screenFrame(int columns, int rows) {
  return {0, 0, std::max(0, columns) * ui::pointsPerColumn,
          std::max(0, rows - 1) * ui::pointsPerRow};
}

void TerminalScreen::drawForeign(Frame& frame, const SimWindowServer::Window& window) {
  const Rect b = window.bounds.standardized();
  if (!(b.width() > 0) || !(b.height() > 0)) return;
  const int x0 = column(b.minX()), y0 = row(b.minY());
  const int x1 = std::max(x0 + 2, column(b.maxX())), y1 = std::max(y0 + 2, row(b.maxY()));
  // The screen's rows below the menu bar and above the help line.
  const ui::CellClip clip{0, 1, frame.cells.columns(), frame.cells.rows() - 1};
  ui::CellAttributes inside;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      if (!clip.contains(x, y)) continue;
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
  std::string label = window.title;
  if (window.tab) label += label.empty() ? *window.tab : " - " + *window.tab;
  ui::CellAttributes titleAttributes;
  titleAttributes.bold = true;
  frame.cells.write(
      x0 + 2, y0, label, titleAttributes,
      ui::CellClip{std::max(clip.x0, x0 + 1), clip.y0, std::min(clip.x1, x1 - 1), clip.y1});
  const auto appColor = static_cast<std::uint8_t>(
      firstAppColor + static_cast<std::uint32_t>(window.ownerPID) % appColors);
  const int columns = frame.cells.columns();
  for (int y = std::max(y0, clip.y0); y < std::min(y1, clip.y1); ++y) {
    for (int x = std::max(x0, clip.x0); x < std::min(x1, clip.x1); ++x) {
      const bool grayed = picture_ && picture_->isGray(window, x, y);
      frame.colors[static_cast<size_t>(y) * static_cast<size_t>(columns) + static_cast<size_t>(x)] =
          grayed ? std::uint8_t{gray} : appColor;
    }
  }
}

void TerminalScreen::drawMenus(Frame& frame, int right, std::optional<int> left) {
  if (!menus_ || !menus_->isOpen()) return;
  const int columns = frame.cells.columns(), rows = frame.cells.rows();
  const ui::CellClip clip{0, 1, columns, rows - 1};
  int top = 1;
  for (const auto& level : menus_->levels()) {
    const auto& items = level.menu->items();
    // "✓ " title, two blanks, key equivalent or "▸".
    int titles = 0, keys = 0;
    for (const auto& item : items) {
      titles = std::max(titles, ui::UnicodeText::width(item->title()));
      const auto key = item->hasSubmenu() ? std::string("▸") : item->keyEquivalentText();
      keys = std::max(keys, ui::UnicodeText::width(key));
    }
    const int inner = 2 + titles + (keys > 0 ? 2 + keys : 0) + 1;
    const int width = inner + 2, height = static_cast<int>(items.size()) + 2;
    // Hanging from the left (a menu of the menu bar), each submenu to the right of its parent;
    // else from the right, each to the left.
    const int x0 =
        left ? std::max(0, std::min(*left, columns - width)) : std::max(0, right - width);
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
      const auto key = item.hasSubmenu() ? std::string("▸") : item.keyEquivalentText();
      if (!key.empty()) {
        frame.cells.write(x0 + width - 2 - ui::UnicodeText::width(key), y, key, a, row);
      }
    }
    right = x0;
    if (left) left = x0 + width;
    top = highlightedRow;
  }
}

void TerminalScreen::drawModal(Frame& frame, const Modal& modal) {
  const int columns = frame.cells.columns(), rows = frame.cells.rows();
  const ui::CellClip desk{0, 1, columns, rows - 1};
  auto& view = *modal.view;
  const ui::WindowChrome chrome{.title = modal.title,
                                .closable = false,
                                .zoomable = false,
                                .zoomEnabled = false,
                                .isKey = true};
  const auto grid = view.render(chrome, modal.contentSize);
  place(frame, grid, std::max(0, (columns - grid.columns()) / 2),
        std::max(1, (rows - grid.rows()) / 3), desk);
}

TerminalScreen::Frame TerminalScreen::compose(int columns, int rows) {
  Frame frame{ui::CellGrid(std::max(1, columns), std::max(2, rows)), {}};
  columns = frame.cells.columns();
  rows = frame.cells.rows();
  frame.colors.assign(static_cast<size_t>(columns) * static_cast<size_t>(rows), plain);
  if (picture_) picture_->prepare();
  const auto& server = desktop_.windowServer();
  const std::int32_t own = application_ ? application_->client().pid() : 0;
  const ui::CellClip desk{0, 1, columns, rows - 1};

  const auto& windows = server.windows();
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    const auto& window = *it;
    if (!server.isOnScreen(window.number) || window.desktopElement || window.alpha <= 0) continue;
    if (application_ && window.ownerPID == own) {
      if (auto* ours = application_->window(window.number)) {
        place(frame, ours->render(), column(window.bounds.minX()), row(window.bounds.minY()), desk);
      }
    } else if (window.layer < SimWindowServer::mainMenuLayer) {
      drawForeign(frame, window);
    }
  }

  if (modal_ && modal_->view) drawModal(frame, *modal_);
  if (systemModal_ && systemModal_->view) drawModal(frame, *systemModal_);

  // The menu bar: where each title starts.
  std::vector<int> titleColumns;
  {
    int x = 1;
    for (const auto& title : menuBar_.menus) {
      titleColumns.push_back(x);
      x += ui::UnicodeText::width(title) + 2;
    }
  }
  std::optional<int> left;
  if (menuBar_.open && *menuBar_.open < titleColumns.size()) {
    left = titleColumns[*menuBar_.open] - 1;
  }
  drawMenus(frame, columns, left);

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
  if (!menuBar_.statusItem.empty()) {
    const auto width =
        ui::UnicodeText::fitted(menuBar_.statusItem, columns, ui::TruncationMode::tail);
    frame.cells.write(std::max(x, columns - 1 - width.width), 0, width.graphemes, bar, top);
  }
  // The help line.
  ui::CellAttributes help;
  help.foreground = ui::ForegroundStyle::secondary;
  frame.cells.write(0, rows - 1, help_, help, ui::CellClip{0, rows - 1, columns, rows});
  return frame;
}

}  // namespace palewick
