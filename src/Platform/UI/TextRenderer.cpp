#include "Platform/UI/TextRenderer.h"

#include <algorithm>
#include <cmath>

namespace palewick::ui {

namespace {

constexpr double W = pointsPerColumn;
constexpr double H = pointsPerRow;

int col(double x) { return static_cast<int>(std::lround(x / W)); }
int rowOf(double y) { return static_cast<int>(std::lround(y / H)); }

struct Painter {
  CellGrid& grid;
  int ox, oy;
  const RenderState& state;

  CellClip clipOf(const LayoutNode& node) const {
    return {ox + col(node.clip.minX()), oy + rowOf(node.clip.minY()), ox + col(node.clip.maxX()),
            oy + rowOf(node.clip.maxY())};
  }

  CellAttributes base(const LayoutNode& node) const {
    CellAttributes a;
    const auto& e = node.environment;
    a.font = e.font;
    a.foreground = e.foreground;
    a.bold = e.bold || e.font == Font::largeTitle || e.font == Font::title ||
             e.font == Font::title2 || e.font == Font::title3 || e.font == Font::headline;
    a.disabled = e.disabled;
    a.focused = !state.focusedKey.empty() && node.key == state.focusedKey;
    return a;
  }

  void hline(int x0, int x1, int y, const std::string& left, const std::string& fill,
             const std::string& right, CellAttributes a, CellClip clip) {
    if (x1 <= x0) return;
    grid.write(x0, y, left, a, clip);
    for (int x = x0 + 1; x < x1 - 1; ++x) grid.write(x, y, fill, a, clip);
    if (x1 - 1 > x0) grid.write(x1 - 1, y, right, a, clip);
  }

  void box(int x0, int y0, int x1, int y1, CellAttributes a, CellClip clip) {
    a.chrome = true;
    hline(x0, x1, y0, "┌", "─", "┐", a, clip);
    hline(x0, x1, y1 - 1, "└", "─", "┘", a, clip);
    for (int y = y0 + 1; y < y1 - 1; ++y) {
      grid.write(x0, y, "│", a, clip);
      grid.write(x1 - 1, y, "│", a, clip);
    }
  }

  void indicator(const LayoutNode& node, int x, int y0, int rows) {
    if (node.contentHeight <= node.frame.size.height || rows <= 0) return;
    CellAttributes a;
    a.chrome = true;
    const double total = node.contentHeight / H;
    const int thumb = std::max(1, static_cast<int>(std::floor(rows * rows / total)));
    const int start = static_cast<int>(std::floor((node.scrollOffset / H) / total * rows + 1e-9));
    for (int r = 0; r < rows; ++r) {
      grid.write(x, y0 + r, r >= start && r < start + thumb ? "┃" : "│", a, clipOf(node));
    }
  }

  // A label at the leading edge and the control beside it (or at the trailing edge).
  int labelThenControl(const LayoutNode& node, const ControlParts& parts, CellAttributes a,
                       CellClip clip, int x0, int x1, int y) {
    const int controlX = parts.spreads && node.environment.formRow
                             ? x1 - parts.controlWidth
                             : x0 + (parts.label.empty() ? 0 : UnicodeText::width(parts.label) + 1);
    if (!parts.label.empty()) {
      CellAttributes la = a;
      la.focused = false;
      const int room = std::max(0, controlX - x0 - 1);
      grid.write(x0, y,
                 UnicodeText::fitted(parts.label, room, node.environment.truncation).graphemes, la,
                 clip);
    }
    return std::max(x0, controlX);
  }

  void control(const LayoutNode& node) {
    const View& v = *node.view;
    const CellClip clip = clipOf(node);
    const int x0 = ox + col(node.frame.minX()), x1 = ox + col(node.frame.maxX());
    const int y = oy + rowOf(node.frame.minY());
    CellAttributes a = base(node);
    const ControlParts parts = controlParts(v, node.environment);
    switch (v.kind) {
      case View::Kind::button: {
        const bool large = v.controlSizeValue == ControlSize::large;
        a.reverse = v.buttonStyleValue == ButtonStyle::borderedProminent;
        a.accent = a.reverse;
        a.destructive = v.role == ButtonRole::destructive;
        if (v.isDefaultAction) a.bold = true;
        const int room = std::max(0, x1 - x0 - parts.controlWidth);
        const auto title = UnicodeText::fitted(v.text, room, node.environment.truncation);
        int x = grid.write(x0, y, large ? "[  " : "[ ", a, clip);
        x = grid.write(x, y, title.graphemes, a, clip);
        grid.write(x, y, large ? "  ]" : " ]", a, clip);
        return;
      }
      case View::Kind::toggle: {
        const bool on = v.isOn.get();
        if (v.toggleStyleValue == ToggleStyle::checkbox) {
          int x = grid.write(x0, y, on ? "[x] " : "[ ] ", a, clip);
          CellAttributes la = a;
          la.focused = false;
          grid.write(x, y,
                     UnicodeText::fitted(v.text, std::max(0, x1 - x), node.environment.truncation)
                         .graphemes,
                     la, clip);
        } else {
          const int x = labelThenControl(node, parts, a, clip, x0, x1, y);
          grid.write(x, y, on ? "[ ON]" : "[OFF]", a, clip);
        }
        return;
      }
      case View::Kind::textField: {
        ControlParts leading = parts;
        leading.spreads = false;  // the field fills what the label leaves
        const int fx = labelThenControl(node, leading, a, clip, x0, x1, y);
        const int room = std::max(0, x1 - fx - 2);
        grid.write(fx, y, "[", a, clip);
        grid.write(std::max(fx + 1, x1 - 1), y, "]", a, clip);
        const std::string value = v.textValue.get();
        const bool focused = a.focused;
        if (value.empty()) {
          // The prompt shows while the field is empty, focused or not, the insertion point on
          // its first cell.
          CellAttributes pa = a;
          pa.foreground = ForegroundStyle::secondary;
          pa.focused = false;
          const CellClip inner{fx + 1, clip.y0, std::min(clip.x1, fx + 1 + room), clip.y1};
          if (focused) {
            // The field being edited, as once something is typed.
            CellAttributes ea = a;
            ea.focused = false;
            ea.underline = true;
            grid.paint(fx + 1, fx + 1 + room, y, ea, inner);
            pa.underline = true;
          }
          grid.write(fx + 1, y,
                     UnicodeText::fitted(v.detail, room, node.environment.truncation).graphemes, pa,
                     inner);
          if (focused && inner.contains(fx + 1, y) && fx + 1 < grid.columns() && y >= 0 &&
              y < grid.rows()) {
            CellAttributes ca = grid.at(fx + 1, y).attributes;
            ca.reverse = true;
            ca.focused = true;
            grid.paint(fx + 1, fx + 2, y, ca, inner);
          }
          return;
        }
        auto gs = UnicodeText::singleLine(value);
        // Scroll the field so the insertion point shows.
        size_t first = 0;
        const size_t cursor = std::min(state.cursor, gs.size());
        if (focused) {
          int width = 1;
          first = cursor;
          while (first > 0 && width + gs[first - 1].width <= room) width += gs[--first].width;
        }
        std::vector<Grapheme> shown(gs.begin() + static_cast<std::ptrdiff_t>(first), gs.end());
        const CellClip inner{fx + 1, clip.y0, std::min(clip.x1, fx + 1 + room), clip.y1};
        CellAttributes ta = a;
        ta.focused = false;
        ta.underline = true;
        grid.paint(fx + 1, fx + 1 + room, y, ta, inner);
        int x = grid.write(fx + 1, y, shown, ta, inner);
        if (focused) {
          int cx = fx + 1;
          for (size_t i = first; i < cursor; ++i) cx += gs[i].width;
          CellAttributes ca = ta;
          ca.reverse = true;
          ca.focused = true;
          grid.paint(cx, cx + 1, y, ca, inner);
        }
        (void)x;
        return;
      }
      case View::Kind::picker: {
        const std::int64_t chosen = v.intValue.get();
        if (v.pickerStyleValue == PickerStyle::radioGroup) {
          int cx = x0;
          if (!parts.label.empty()) {
            CellAttributes la = a;
            la.focused = false;
            grid.write(x0, y, parts.label, la, clip);
            cx = x0 + UnicodeText::width(parts.label) + 1;
          }
          const auto choices = radioChoiceLines(v, node.environment, x1 - x0);
          int ry = y;
          for (size_t i = 0; i < choices.size(); ++i) {
            const bool on = static_cast<std::int64_t>(i) == chosen;
            const int x = grid.write(cx, ry, on ? "(•) " : "( ) ", a, clip);
            CellAttributes ca = a;
            ca.focused = a.focused && on;
            for (const auto& line : choices[i]) grid.write(x, ry++, line.graphemes, ca, clip);
          }
          return;
        }
        int x = labelThenControl(node, parts, a, clip, x0, x1, y);
        if (v.pickerStyleValue == PickerStyle::segmented) {
          x = grid.write(x, y, "|", a, clip);
          for (size_t i = 0; i < v.choices.size(); ++i) {
            CellAttributes sa = a;
            sa.reverse = static_cast<std::int64_t>(i) == chosen;
            x = grid.write(x, y, " ", sa, clip);
            x = grid.write(x, y, v.choices[i], sa, clip);
            x = grid.write(x, y, " ", sa, clip);
            x = grid.write(x, y, "|", a, clip);
          }
          return;
        }
        const int room = std::max(0, x1 - x - 4);
        x = grid.write(x, y, "[", a, clip);
        x = grid.write(
            x, y, UnicodeText::fitted(controlValueText(v), room, TruncationMode::tail).graphemes, a,
            clip);
        grid.write(x, y, " ▾]", a, clip);
        return;
      }
      case View::Kind::stepper: {
        const int x = labelThenControl(node, parts, a, clip, x0, x1, y);
        CellAttributes minus = a, plus = a;
        minus.disabled = a.disabled || v.intValue.get() - v.step < v.minimum;
        plus.disabled = a.disabled || v.intValue.get() + v.step > v.maximum;
        grid.write(x, y, "[", a, clip);
        grid.write(x + 1, y, "-", minus, clip);
        grid.write(x + 2, y, "|", a, clip);
        grid.write(x + 3, y, "+", plus, clip);
        grid.write(x + 4, y, "]", a, clip);
        return;
      }
      case View::Kind::datePicker: {
        int x = labelThenControl(node, parts, a, clip, x0, x1, y);
        x = grid.write(x, y, "[", a, clip);
        x = grid.write(x, y, controlValueText(v), a, clip);
        grid.write(x, y, "]", a, clip);
        return;
      }
      case View::Kind::labeled: {
        const int x = labelThenControl(node, parts, a, clip, x0, x1, y);
        CellAttributes va = a;
        va.foreground = ForegroundStyle::secondary;
        grid.write(x, y,
                   UnicodeText::fitted(v.detail, std::max(0, x1 - x), node.environment.truncation)
                       .graphemes,
                   va, clip);
        return;
      }
      default:
        return;
    }
  }

  void node(const LayoutNode& n) {
    if (!n.view) return;
    const View& v = *n.view;
    const CellClip clip = clipOf(n);
    const int x0 = ox + col(n.frame.minX()), x1 = ox + col(n.frame.maxX());
    const int y0 = oy + rowOf(n.frame.minY()), y1 = oy + rowOf(n.frame.maxY());
    CellAttributes a = base(n);
    switch (v.kind) {
      case View::Kind::text:
      case View::Kind::link: {
        if (v.kind == View::Kind::link) {
          a.underline = true;
          a.accent = true;
        }
        if (!state.selectedTextKey.empty() && n.key == state.selectedTextKey) a.reverse = true;
        for (size_t i = 0; i < n.lines.size(); ++i) {
          const auto& line = n.lines[i];
          int x = x0;
          if (n.environment.textAlignment == HorizontalAlignment::center) {
            x += (x1 - x0 - line.width) / 2;
          } else if (n.environment.textAlignment == HorizontalAlignment::trailing) {
            x = x1 - line.width;
          }
          grid.write(x, y0 + static_cast<int>(i), line.graphemes, a, clip);
        }
        return;
      }
      case View::Kind::image:
        grid.write(x0, y0, TextRenderer::glyph(v.image), a, clip);
        return;
      case View::Kind::divider:
        a.chrome = true;
        if (n.environment.axis == ViewEnvironment::Axis::horizontal) {
          for (int y = y0; y < y1; ++y) grid.write(x0, y, "│", a, clip);
        } else {
          for (int x = x0; x < x1; ++x) grid.write(x, y0, "─", a, clip);
        }
        return;
      case View::Kind::groupBox: {
        const int top = y0 + (v.text.empty() ? 0 : 1);
        if (!v.text.empty()) {
          CellAttributes ta = a;
          ta.bold = true;
          grid.write(x0, y0, UnicodeText::fitted(v.text, x1 - x0, TruncationMode::tail).graphemes,
                     ta, clip);
        }
        box(x0, top, x1, y1, a, clip);
        break;
      }
      case View::Kind::scrollView:
        for (const auto& child : n.children) node(child);
        if (v.showsIndicators) indicator(n, x1 - 1, y0, y1 - y0);
        return;
      case View::Kind::form:
      case View::Kind::list: {
        const bool isForm = v.kind == View::Kind::form;
        for (const auto& section : n.children) {
          if (section.view && section.view->kind == View::Kind::section) {
            const int sx0 = ox + col(section.frame.minX()), sx1 = ox + col(section.frame.maxX());
            const int sy0 = oy + rowOf(section.frame.minY());
            const int sy1 = oy + rowOf(section.frame.maxY());
            if (!section.view->text.empty()) {
              CellAttributes ha = base(section);
              ha.foreground = ForegroundStyle::secondary;
              ha.bold = true;
              grid.write(sx0 + 1, sy0 - 1,
                         UnicodeText::fitted(section.view->text, std::max(0, sx1 - sx0 - 1),
                                             TruncationMode::tail)
                             .graphemes,
                         ha, clip);
            }
            if (isForm) box(sx0, sy0, sx1, sy1, base(section), clip);
            for (const auto& row : section.children) rowNode(n, row, isForm);
          } else {
            rowNode(n, section, isForm);
          }
        }
        if (!isForm) focusWithoutSelection(n);
        indicator(n, x1 - 1, y0, y1 - y0);
        return;
      }
      default:
        if (v.kind != View::Kind::vstack && v.kind != View::Kind::hstack &&
            v.kind != View::Kind::spacer && v.kind != View::Kind::empty &&
            v.kind != View::Kind::section) {
          control(n);
          return;
        }
        break;
    }
    for (const auto& child : n.children) node(child);
  }

  // A focused list with no row selected shows its focus on its first row in view, so the focus
  // is never unseen.
  void focusWithoutSelection(const LayoutNode& list) {
    if (state.focusedKey.empty() || list.key != state.focusedKey) return;
    const LayoutNode* first = nullptr;
    const auto look = [&first](const LayoutNode& row) {
      if (row.selected) return false;
      if (!first && row.view && !row.view->tagValue.empty()) first = &row;
      return true;
    };
    for (const auto& child : list.children) {
      if (child.view && child.view->kind == View::Kind::section) {
        for (const auto& row : child.children) {
          if (!look(row)) return;
        }
      } else if (!look(child)) {
        return;
      }
    }
    if (!first) return;
    const CellClip clip = clipOf(*first);
    const int lx0 = ox + col(list.frame.minX()), lx1 = ox + col(list.frame.maxX());
    for (int y = oy + rowOf(first->frame.minY()); y < oy + rowOf(first->frame.maxY()); ++y) {
      for (int x = lx0; x < lx1; ++x) {
        if (!clip.contains(x, y) || x < 0 || y < 0 || x >= grid.columns() || y >= grid.rows()) {
          continue;
        }
        CellAttributes a = grid.at(x, y).attributes;
        a.focused = true;
        grid.paint(x, x + 1, y, a, clip);
      }
    }
  }

  void rowNode(const LayoutNode& list, const LayoutNode& row, bool isForm) {
    if (row.selected && !isForm) {
      CellAttributes a = base(row);
      a.reverse = true;
      a.focused = !state.focusedKey.empty() && list.key == state.focusedKey;
      const CellClip clip = clipOf(row);
      const int lx0 = ox + col(list.frame.minX()), lx1 = ox + col(list.frame.maxX());
      for (int y = oy + rowOf(row.frame.minY()); y < oy + rowOf(row.frame.maxY()); ++y) {
        grid.paint(lx0, lx1, y, a, clip);
      }
      node(row);
      for (int y = oy + rowOf(row.frame.minY()); y < oy + rowOf(row.frame.maxY()); ++y) {
        for (int x = lx0; x < lx1; ++x) {
          if (!clip.contains(x, y) || x < 0 || y < 0 || x >= grid.columns() || y >= grid.rows()) {
            continue;
          }
          CellAttributes ca = grid.at(x, y).attributes;
          ca.reverse = true;
          ca.focused = a.focused;  // the whole row shows the list's focus
          grid.paint(x, x + 1, y, ca, clip);
        }
      }
      return;
    }
    node(row);
  }
};

}  // namespace

std::string TextRenderer::glyph(const Image& image) {
  if (image.kind == Image::Kind::appIcon) return "▣";
  if (image.name.rfind("pause", 0) == 0) return "⏸";
  if (image.name.rfind("checkmark", 0) == 0) return "✓";
  if (image.name.rfind("xmark", 0) == 0) return "✕";
  if (image.name.rfind("exclamationmark", 0) == 0) return "!";
  return "◇";
}

void TextRenderer::draw(const LayoutNode& root, CellGrid& grid, int x, int y,
                        const RenderState& state) {
  Painter{grid, x, y, state}.node(root);
}

CellGrid TextRenderer::window(const WindowChrome& chrome, const LayoutNode& content,
                              Size contentSize, const RenderState& state) {
  const int columns = col(contentSize.width), rows = rowOf(contentSize.height);
  CellGrid grid(columns + 2, rows + 2);
  Painter painter{grid, 1, 1, state};
  CellAttributes frame;
  frame.chrome = true;
  const CellClip all = grid.bounds();
  painter.box(0, 0, columns + 2, rows + 2, frame, all);
  int x = 1;
  if (chrome.closable) x = grid.write(x, 0, "[x]", frame, all);
  if (chrome.zoomable) {
    CellAttributes zoom = frame;
    zoom.disabled = !chrome.zoomEnabled;
    x = grid.write(x, 0, "[+]", zoom, all);
  }
  CellAttributes title = frame;
  title.bold = chrome.isKey;
  title.chrome = false;
  const int room = std::max(0, columns + 1 - x);
  const auto line = UnicodeText::fitted(chrome.title, room, TruncationMode::tail);
  const int tx = std::max(x, (columns + 2 - line.width) / 2);
  grid.write(tx, 0, line.graphemes, title, CellClip{x, 0, columns + 1, 1});
  painter.node(content);
  return grid;
}

}  // namespace palewick::ui
