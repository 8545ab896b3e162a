#pragma once

// Layout of a view tree in points, the way the declarative framework does it: a parent proposes
// a size to each child (a width and a height, each possibly unspecified: "take your ideal
// size"), the child chooses its own size, and the parent places it. Stacks share the proposed
// length among their children from the least to the most flexible, spacers and flexible frames
// take what is left, fixed frames and fixed sizes override the proposal, texts wrap at the width
// proposed and end in "…" where a line limit or the proposed height cuts them.
//
// Everything is laid on the terminal grid: a cell is `pointsPerColumn` points wide and
// `pointsPerRow` points high, a line of text is one row, and every length the views give
// (spacings, paddings, frames) is rounded to whole cells (to the nearest; horizontally halves
// round up, vertically down), so every frame lies on cell boundaries. A divider and a control
// take one row. Main thread only (a layout reads the models through the bindings).

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Platform/Rect.h"
#include "Platform/UI/View.h"

namespace palewick::ui {

inline constexpr double pointsPerColumn = 8;
inline constexpr double pointsPerRow = 16;

struct ProposedSize {
  std::optional<double> width;
  std::optional<double> height;
};

// What a view hands down to its children.
struct ViewEnvironment {
  enum class Axis { none, vertical, horizontal };
  Font font = Font::body;
  bool bold = false;
  ForegroundStyle foreground = ForegroundStyle::primary;
  bool disabled = false;
  bool labelsHidden = false;
  std::optional<int> lineLimit;
  TruncationMode truncation = TruncationMode::tail;
  HorizontalAlignment textAlignment = HorizontalAlignment::leading;
  bool monospacedDigits = false;
  bool formRow = false;  // a row of a grouped form: label leading, control trailing
  Axis axis = Axis::none;
};

// One placed element; it points into the view tree laid out, which must outlive it. Frames are in
// the points of the laid-out root, whose origin is (0, 0).
struct LayoutNode {
  const View* view = nullptr;
  // Identity: the explicit ids and places in the tree from the root, e.g. "/0/#id/1"; the root
  // itself is "/" (never empty, which names no element).
  std::string key;
  Rect frame;  // the element itself, inside its paddings and frames
  Rect clip;   // the part of the root that may show it
  ViewEnvironment environment;
  std::vector<TextLine> lines;  // texts and links: the lines as shown
  double contentHeight = 0;     // scroll views, forms, lists: the height of their content
  double scrollOffset = 0;      // how far their content is scrolled, in points
  bool selected = false;        // a list row that is the list's selection
  std::vector<LayoutNode> children;
};

// Texts as laid into lines, by their content, width, line limit and truncation, kept from one
// layout to the next: a view tree is built anew at every redraw, but its texts mostly stay, and
// laying a text into lines (its clusters, widths and breaks from ICU) is most of a layout's work.
// An entry no layout asked for since the one before last is dropped once the cache is large.
class LineCache {
 public:
  const std::vector<TextLine>& lines(const std::string& text, std::optional<int> widthCells,
                                     int limit, TruncationMode truncation);
  // A new layout begins.
  void beginPass();
  size_t size() const { return entries_.size(); }
  // How often a text was laid into lines: the misses.
  std::int64_t laidOut() const { return laidOut_; }

 private:
  struct Key {
    std::string text;
    int width;  // -1: no wrapping
    int limit;  // 0: none
    TruncationMode truncation;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& k) const;
  };
  struct Entry {
    std::vector<TextLine> lines;
    std::uint64_t pass = 0;
  };
  static constexpr size_t keptWithoutSweep = 4096;
  std::unordered_map<Key, Entry, KeyHash> entries_;
  std::uint64_t pass_ = 0;
  std::int64_t laidOut_ = 0;
};

class Layout {
 public:
  // Scroll offsets by key, read for scroll views, forms and lists; the layout clamps them.
  // `lines` (which must outlive the layout) keeps texts laid into lines for later layouts; none:
  // this layout's own.
  explicit Layout(const std::map<std::string, double>* scrollOffsets = nullptr,
                  LineCache* lines = nullptr)
      : scrollOffsets_(scrollOffsets), shared_(lines ? lines : &own_) {}
  Layout(const Layout&) = delete;
  Layout& operator=(const Layout&) = delete;

  // Lays `root` out in `size` (a window's content size), from the top leading corner.
  LayoutNode place(const View& root, Size size);

  // The size `view` chooses for `proposal`.
  Size sizeThatFits(const View& view, ProposedSize proposal,
                    const ViewEnvironment& environment = {});

  // Lengths as the grid takes them.
  static double snapWidth(double points);
  static double snapHeight(double points);

 private:
  struct Key {
    const View* view;
    size_t level;
    double width, height;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& k) const;
  };

  Size measure(const View& view, const ViewEnvironment& parent, ProposedSize proposal);
  Size measureLevel(const View& view, const ViewEnvironment& own, size_t level, ProposedSize p);
  Size measureCore(const View& view, const ViewEnvironment& own, ProposedSize p);
  std::vector<Size> stackSizes(const View& stack, const ViewEnvironment& own, ProposedSize p);
  void placeView(const View& view, const ViewEnvironment& parent, Rect rect, ProposedSize p,
                 const std::string& key, Rect clip, LayoutNode& out);
  void placeLevel(const View& view, const ViewEnvironment& own, size_t level, Rect rect,
                  ProposedSize p, LayoutNode& out);
  void placeCore(const View& view, const ViewEnvironment& own, Rect rect, ProposedSize p,
                 LayoutNode& out);
  void placeScrolling(const View& view, const ViewEnvironment& own, Rect rect, LayoutNode& out);

  const std::vector<TextLine>& textLines(const View& view, const ViewEnvironment& own,
                                         std::optional<int> widthCells, int limit);

  const std::map<std::string, double>* scrollOffsets_;
  LineCache own_;
  LineCache* shared_;
  std::unordered_map<Key, Size, KeyHash> cache_;
  // This layout's texts as laid into lines, by view, width in cells and line limit (0: none):
  // entries of the shared cache, found there once per view.
  std::unordered_map<Key, const std::vector<TextLine>*, KeyHash> lines_;
};

// The environment `view` sets for itself and its children, given its parent's.
ViewEnvironment environmentOf(const View& view, const ViewEnvironment& parent);

// The parts of a control as the grid draws them: its label (empty when hidden or absent) and
// the width in cells of the control beside it.
struct ControlParts {
  std::string label;
  int controlWidth = 0;
  int rows = 1;
  bool spreads = false;  // label at the leading edge, control at the trailing one
};
ControlParts controlParts(const View& view, const ViewEnvironment& environment);
// A radio group's choices as laid beside their buttons in a control `widthCells` wide.
std::vector<std::vector<TextLine>> radioChoiceLines(const View& view,
                                                    const ViewEnvironment& environment,
                                                    int widthCells);
// The text a control shows as its value (a picker's choice, a date, ...).
std::string controlValueText(const View& view);

}  // namespace palewick::ui
