#pragma once

// Draws a laid-out view tree as terminal cells (see Layout.h for the points of a cell): texts in
// their lines, controls in their checked, selected, focused and disabled states, fonts and
// foreground styles as cell attributes, and a window around it: a frame of box-drawing lines
// with the title bar on its top edge holding the close button "[x]", the zoom button "[+]"
// (grayed while disabled) and the title. Stateless; main thread (controls read their bindings).

#include <cstddef>
#include <optional>
#include <string>

#include "Platform/UI/CellGrid.h"
#include "Platform/UI/Layout.h"

namespace palewick::ui {

struct WindowChrome {
  std::string title;
  bool closable = true;
  bool zoomable = false;
  bool zoomEnabled = false;
  bool isKey = true;
};

// What the hosting view keeps between redraws and the cells show.
struct RenderState {
  std::string focusedKey;
  size_t cursor = 0;            // the focused text field's insertion point, in clusters
  std::string selectedTextKey;  // selectable text whose whole text is selected
};

class TextRenderer {
 public:
  // Draws `root` with its origin at cell (x, y) of `grid`.
  static void draw(const LayoutNode& root, CellGrid& grid, int x, int y, const RenderState& state);
  // A window: content of `contentSize` points inside its frame and title bar.
  static CellGrid window(const WindowChrome& chrome, const LayoutNode& content, Size contentSize,
                         const RenderState& state);
  // The glyph an image shows.
  static std::string glyph(const Image& image);
};

}  // namespace palewick::ui
