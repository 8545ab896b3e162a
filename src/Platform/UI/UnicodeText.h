#pragma once

// Text as the terminal grid sees it: UTF-8 split into grapheme clusters (ICU's character break
// iterator), each with its width in cells from the Unicode data (East Asian width: wide and
// full-width take two cells, ambiguous ones one; a spacing mark adds a cell, a non-spacing or
// enclosing mark or other zero-width code point none; never more than two), and
// laid into lines: wrapped at a width at the line-break opportunities ICU finds, hard breaks at
// line feeds, line limits ended by "…" at the tail or in the middle.
//
// Text from data never reaches a cell as a control character: C0 controls show as their control
// pictures (U+2400 to U+241F), DEL as U+2421, C1 controls, ill-formed UTF-8 and the
// bidirectional embedding, override and isolate controls as U+FFFD. A cluster that would take no
// cell (a mark with no base, a lone zero-width format character) is dropped, except that a mark
// without a base is shown on a dotted circle (U+25CC). Stateless; any thread.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace palewick::ui {

enum class TruncationMode { tail, middle, head };

struct Grapheme {
  std::string text;  // UTF-8, never a control character
  int width = 1;     // cells: 1 or 2
  bool isSpace = false;
  bool breakBefore = false;  // a line may start at this cluster
  bool operator==(const Grapheme&) const = default;
};

struct TextLine {
  std::vector<Grapheme> graphemes;
  int width = 0;  // cells
  std::string text() const;
};

class UnicodeText {
 public:
  // The clusters of one paragraph of `text` with line feeds (and CR LF, U+2028, U+2029) taken
  // as paragraph breaks: one vector per paragraph, at least one.
  static std::vector<std::vector<Grapheme>> paragraphs(std::string_view text);
  // The clusters of `text` as one line: line feeds show as their control picture.
  static std::vector<Grapheme> singleLine(std::string_view text);

  // Width in cells of `text` shown on one line.
  static int width(std::string_view text);

  // `text` laid out at most `width` cells wide (none: no wrapping) in at most `lineLimit` lines
  // (none: as many as needed). A text that needs more lines keeps `lineLimit` lines, the last
  // ending in "…" (tail), with "…" in its middle or at its start (head), holding the rest of the
  // text in that line.
  static std::vector<TextLine> lines(std::string_view text, std::optional<int> width,
                                     std::optional<int> lineLimit, TruncationMode truncation);

  // One line of `text` fitted into `width` cells, cut with "…" when it does not fit.
  static TextLine fitted(std::string_view text, int width, TruncationMode truncation);
  static TextLine fitted(std::vector<Grapheme> graphemes, int width, TruncationMode truncation);
};

}  // namespace palewick::ui
