#pragma once

// A grid of terminal cells: what the text renderer draws and the terminal front end writes.
// Each cell holds one grapheme cluster (never a control character) with its attributes; a
// cluster two cells wide fills its cell and marks the next one as its continuation. A plain
// value; any thread.

#include <string>
#include <vector>

#include "Platform/UI/UnicodeText.h"
#include "Platform/UI/View.h"

namespace palewick::ui {

struct CellAttributes {
  Font font = Font::body;
  ForegroundStyle foreground = ForegroundStyle::primary;
  bool bold = false;
  bool underline = false;
  bool reverse = false;   // filled: a prominent button, the selected row or segment
  bool disabled = false;  // drawn grayed
  bool focused = false;   // the control that has the keyboard focus
  bool accent = false;    // links, prominent buttons
  bool destructive = false;
  bool chrome = false;  // window frames, borders, scroll indicators
  bool operator==(const CellAttributes&) const = default;
};

struct Cell {
  std::string text = " ";
  int width = 1;  // 2: a wide cluster; 0: the second half of the wide cluster to the left
  CellAttributes attributes;
  bool operator==(const Cell&) const = default;
};

// A rectangle of cells: columns [x0, x1), rows [y0, y1).
struct CellClip {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool contains(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

class CellGrid {
 public:
  CellGrid() = default;
  CellGrid(int columns, int rows);

  int columns() const { return columns_; }
  int rows() const { return rows_; }
  const Cell& at(int x, int y) const { return cells_[index(x, y)]; }
  CellClip bounds() const { return {0, 0, columns_, rows_}; }

  // Puts one cluster at (x, y) inside `clip`; a wide cluster that does not fit shows a blank.
  void put(int x, int y, const Grapheme& g, const CellAttributes& attributes, CellClip clip);
  // Writes clusters from (x, y) to the right; returns the column after the last.
  int write(int x, int y, const std::vector<Grapheme>& gs, const CellAttributes& attributes,
            CellClip clip);
  int write(int x, int y, std::string_view text, const CellAttributes& attributes, CellClip clip);
  // Sets the attributes of cells without changing their text.
  void paint(int x0, int x1, int y, const CellAttributes& attributes, CellClip clip);
  // Copies `other` with its top left corner at (x, y).
  void blit(const CellGrid& other, int x, int y);

  // The rows as text, each ending in a line feed, trailing blanks removed.
  std::string text() const;
  std::string row(int y) const;

 private:
  size_t index(int x, int y) const {
    return static_cast<size_t>(y) * static_cast<size_t>(columns_) + static_cast<size_t>(x);
  }
  void clearWide(int x, int y);

  int columns_ = 0;
  int rows_ = 0;
  std::vector<Cell> cells_;
};

}  // namespace palewick::ui
