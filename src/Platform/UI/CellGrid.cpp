#include "Platform/UI/CellGrid.h"

#include <algorithm>

namespace palewick::ui {

CellGrid::CellGrid(int columns, int rows)
    : columns_(std::max(0, columns)),
      rows_(std::max(0, rows)),
      cells_(static_cast<size_t>(columns_) * static_cast<size_t>(rows_)) {}

void CellGrid::clearWide(int x, int y) {
  Cell& cell = cells_[index(x, y)];
  if (cell.width == 2 && x + 1 < columns_) {
    Cell& next = cells_[index(x + 1, y)];
    next.text = " ";
    next.width = 1;
  } else if (cell.width == 0 && x > 0) {
    Cell& before = cells_[index(x - 1, y)];
    before.text = " ";
    before.width = 1;
  }
}

void CellGrid::put(int x, int y, const Grapheme& g, const CellAttributes& attributes,
                   CellClip clip) {
  clip.x0 = std::max(clip.x0, 0);
  clip.y0 = std::max(clip.y0, 0);
  clip.x1 = std::min(clip.x1, columns_);
  clip.y1 = std::min(clip.y1, rows_);
  if (!clip.contains(x, y)) return;
  clearWide(x, y);
  Cell& cell = cells_[index(x, y)];
  cell.attributes = attributes;
  if (g.width == 2) {
    if (!clip.contains(x + 1, y)) {
      cell.text = " ";
      cell.width = 1;
      return;
    }
    clearWide(x + 1, y);
    cell.text = g.text;
    cell.width = 2;
    Cell& next = cells_[index(x + 1, y)];
    next.text.clear();
    next.width = 0;
    next.attributes = attributes;
    return;
  }
  cell.text = g.text;
  cell.width = 1;
}

int CellGrid::write(int x, int y, const std::vector<Grapheme>& gs, const CellAttributes& attributes,
                    CellClip clip) {
  for (const Grapheme& g : gs) {
    put(x, y, g, attributes, clip);
    x += g.width;
  }
  return x;
}

int CellGrid::write(int x, int y, std::string_view text, const CellAttributes& attributes,
                    CellClip clip) {
  return write(x, y, UnicodeText::singleLine(text), attributes, clip);
}

void CellGrid::paint(int x0, int x1, int y, const CellAttributes& attributes, CellClip clip) {
  for (int x = x0; x < x1; ++x) {
    if (!clip.contains(x, y) || x < 0 || x >= columns_ || y < 0 || y >= rows_) continue;
    cells_[index(x, y)].attributes = attributes;
  }
}

void CellGrid::blit(const CellGrid& other, int x, int y) {
  for (int r = 0; r < other.rows_; ++r) {
    for (int c = 0; c < other.columns_; ++c) {
      const int tx = x + c, ty = y + r;
      if (tx < 0 || ty < 0 || tx >= columns_ || ty >= rows_) continue;
      const Cell& source = other.at(c, r);
      if (source.width == 2 && tx + 1 >= columns_) {
        cells_[index(tx, ty)] = Cell{" ", 1, source.attributes};
        continue;
      }
      if (source.width == 0 && tx == 0) {
        cells_[index(tx, ty)] = Cell{" ", 1, source.attributes};
        continue;
      }
      clearWide(tx, ty);
      cells_[index(tx, ty)] = source;
    }
  }
}

std::string CellGrid::row(int y) const {
  std::string out;
  for (int x = 0; x < columns_; ++x) out += cells_[index(x, y)].text;
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::string CellGrid::text() const {
  std::string out;
  for (int y = 0; y < rows_; ++y) out += row(y) + "\n";
  return out;
}

}  // namespace palewick::ui
