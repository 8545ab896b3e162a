#include "Platform/UI/UnicodeText.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <memory>

namespace palewick::ui {

namespace {

constexpr UChar32 replacement = 0xFFFD;
constexpr UChar32 paragraphBreak = -1;

bool isBidiControl(UChar32 c) {
  return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E ||
         c == 0x200F || c == 0x061C;
}

// The code point shown for `c`, or `paragraphBreak`.
UChar32 shown(UChar32 c) {
  if (c < 0) return replacement;
  if (c == '\n' || c == 0x2028 || c == 0x2029) return paragraphBreak;
  if (c < 0x20) return 0x2400 + c;
  if (c == 0x7F) return 0x2421;
  if (c >= 0x80 && c <= 0x9F) return replacement;
  if (isBidiControl(c)) return replacement;
  return c;
}

// Code points of `text` as shown; line feeds become `paragraphBreak` unless `singleLine`.
std::vector<UChar32> codePoints(std::string_view text, bool singleLine) {
  std::vector<UChar32> out;
  out.reserve(text.size());
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  int32_t i = 0;
  while (i < length) {
    UChar32 c = 0;
    U8_NEXT(bytes, i, length, c);
    if (c == '\r' && i < length && bytes[i] == '\n') continue;  // CR LF: one break
    UChar32 s = shown(c);
    if (s == paragraphBreak && singleLine) s = c == '\n' ? 0x240A : replacement;
    out.push_back(s);
  }
  return out;
}

icu::BreakIterator& iterator(bool line) {
  thread_local std::unique_ptr<icu::BreakIterator> characters, lines;
  auto& slot = line ? lines : characters;
  if (!slot) {
    // Kept only once it works: an iterator ICU made despite a failure is never reused later.
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> made(
        line ? icu::BreakIterator::createLineInstance(icu::Locale::getRoot(), status)
             : icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !made) throw std::runtime_error("no ICU break iterator");
    slot = std::move(made);
  }
  // The analyzer loses the iterator in the move into the thread's slot, which keeps it.
  return *slot;  // NOLINT(clang-analyzer-cplusplus.NewDelete)
}

int codePointWidth(UChar32 c) {
  const auto eaw = u_getIntPropertyValue(c, UCHAR_EAST_ASIAN_WIDTH);
  return eaw == U_EA_WIDE || eaw == U_EA_FULLWIDTH ? 2 : 1;
}

bool isMark(UChar32 c) {
  const auto category = u_charType(c);
  return category == U_NON_SPACING_MARK || category == U_ENCLOSING_MARK ||
         category == U_COMBINING_SPACING_MARK;
}

std::vector<Grapheme> clusters(const std::vector<UChar32>& points, size_t begin, size_t end) {
  std::vector<Grapheme> out;
  if (begin == end) return out;
  icu::UnicodeString string;
  bool ascii = true;
  for (size_t i = begin; i < end; ++i) {
    string.append(points[i]);
    ascii = ascii && points[i] >= 0x20 && points[i] < 0x7F;
  }
  // Where a line may begin, by UTF-16 index.
  auto& lines = iterator(true);
  lines.setText(string);
  std::vector<bool> lineStarts(static_cast<size_t>(string.length()) + 1, false);
  for (int32_t b = lines.next(); b != icu::BreakIterator::DONE; b = lines.next()) {
    lineStarts[static_cast<size_t>(b)] = true;
  }
  if (ascii) {
    // Printable ASCII: every character is a cluster of one cell.
    out.reserve(end - begin);
    for (size_t i = begin; i < end; ++i) {
      const char c = static_cast<char>(points[i]);
      out.push_back({std::string(1, c), 1, c == ' ', i > begin && lineStarts[i - begin]});
    }
    return out;
  }
  auto& characters = iterator(false);
  characters.setText(string);
  int32_t start = characters.first();
  for (int32_t next = characters.next(); next != icu::BreakIterator::DONE;
       start = next, next = characters.next()) {
    icu::UnicodeString cluster(string, start, next - start);
    const UChar32 base = cluster.char32At(0);
    Grapheme g;
    if (isMark(base)) {
      cluster.insert(0, static_cast<UChar32>(0x25CC));
      g.width = 1;
    } else if (u_hasBinaryProperty(base, UCHAR_DEFAULT_IGNORABLE_CODE_POINT)) {
      // Zero-width format characters on their own take no cell.
      bool visible = false;
      for (int32_t i = 0; i < cluster.length(); i = cluster.moveIndex32(i, 1)) {
        const UChar32 c = cluster.char32At(i);
        if (!u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) && !isMark(c)) {
          visible = true;
        }
      }
      if (!visible) continue;
      g.width = 1;
    } else {
      g.width = codePointWidth(base);
      if (g.width == 1 && cluster.indexOf(static_cast<UChar>(0xFE0F)) >= 0 &&
          u_hasBinaryProperty(base, UCHAR_EMOJI)) {
        g.width = 2;  // emoji presentation selector
      }
      // Spacing marks take a column of their own (non-spacing and enclosing ones none).
      for (int32_t i = cluster.moveIndex32(0, 1); i < cluster.length() && g.width < 2;
           i = cluster.moveIndex32(i, 1)) {
        if (u_charType(cluster.char32At(i)) == U_COMBINING_SPACING_MARK) ++g.width;
      }
    }
    g.isSpace = u_charType(base) == U_SPACE_SEPARATOR;
    g.breakBefore = start > 0 && lineStarts[static_cast<size_t>(start)];
    cluster.toUTF8String(g.text);
    out.push_back(std::move(g));
  }
  return out;
}

int widthOf(const std::vector<Grapheme>& graphemes, size_t begin, size_t end) {
  int width = 0;
  for (size_t i = begin; i < end; ++i) width += graphemes[i].width;
  return width;
}

TextLine makeLine(const std::vector<Grapheme>& graphemes, size_t begin, size_t end,
                  bool trimTrailingSpaces) {
  while (trimTrailingSpaces && end > begin && graphemes[end - 1].isSpace) --end;
  TextLine line;
  line.graphemes.assign(graphemes.begin() + static_cast<std::ptrdiff_t>(begin),
                        graphemes.begin() + static_cast<std::ptrdiff_t>(end));
  line.width = widthOf(graphemes, begin, end);
  return line;
}

const Grapheme ellipsis{"\u2026", 1, false, false};

void wrap(const std::vector<Grapheme>& gs, int width, std::vector<TextLine>& out,
          std::vector<size_t>& begins) {
  if (gs.empty()) {
    begins.push_back(0);
    out.emplace_back();
    return;
  }
  size_t start = 0;
  size_t lastBreak = 0;
  int lineWidth = 0;
  for (size_t i = 0; i < gs.size(); ++i) {
    if (i > start && gs[i].breakBefore) lastBreak = i;
    if (i > start && lineWidth + gs[i].width > width) {
      if (gs[i].isSpace) {
        begins.push_back(start);
        out.push_back(makeLine(gs, start, i, true));
        while (i < gs.size() && gs[i].isSpace) ++i;
        start = i;
        lastBreak = start;
        lineWidth = 0;
        if (i == gs.size()) return;
      } else if (lastBreak > start) {
        begins.push_back(start);
        out.push_back(makeLine(gs, start, lastBreak, true));
        start = lastBreak;
        lineWidth = widthOf(gs, start, i);
      } else {
        begins.push_back(start);
        out.push_back(makeLine(gs, start, i, true));
        start = i;
        lastBreak = start;
        lineWidth = 0;
      }
    }
    lineWidth += gs[i].width;
  }
  begins.push_back(start);
  out.push_back(makeLine(gs, start, gs.size(), true));
}

}  // namespace

std::string TextLine::text() const {
  std::string out;
  for (const auto& g : graphemes) out += g.text;
  return out;
}

std::vector<std::vector<Grapheme>> UnicodeText::paragraphs(std::string_view text) {
  const auto points = codePoints(text, false);
  std::vector<std::vector<Grapheme>> out;
  size_t begin = 0;
  for (size_t i = 0; i <= points.size(); ++i) {
    if (i == points.size() || points[i] == paragraphBreak) {
      out.push_back(clusters(points, begin, i));
      begin = i + 1;
    }
  }
  return out;
}

std::vector<Grapheme> UnicodeText::singleLine(std::string_view text) {
  const auto points = codePoints(text, true);
  return clusters(points, 0, points.size());
}

int UnicodeText::width(std::string_view text) {
  const auto gs = singleLine(text);
  return widthOf(gs, 0, gs.size());
}

TextLine UnicodeText::fitted(std::string_view text, int width, TruncationMode truncation) {
  return fitted(singleLine(text), width, truncation);
}

TextLine UnicodeText::fitted(std::vector<Grapheme> gs, int width, TruncationMode truncation) {
  const int total = widthOf(gs, 0, gs.size());
  if (total <= width) return makeLine(gs, 0, gs.size(), false);
  TextLine line;
  if (width < 1) return line;
  const int room = width - 1;
  if (truncation == TruncationMode::tail) {
    size_t end = 0;
    int used = 0;
    while (end < gs.size() && used + gs[end].width <= room) used += gs[end++].width;
    line = makeLine(gs, 0, end, true);
    line.graphemes.push_back(ellipsis);
    line.width += 1;
    return line;
  }
  // The middle keeps the larger half at the head; the head keeps only the end.
  int headRoom = truncation == TruncationMode::middle ? (room + 1) / 2 : 0;
  size_t headEnd = 0;
  int headUsed = 0;
  while (headEnd < gs.size() && headUsed + gs[headEnd].width <= headRoom) {
    headUsed += gs[headEnd++].width;
  }
  const int tailRoom = room - headUsed;
  size_t tailBegin = gs.size();
  int tailUsed = 0;
  while (tailBegin > headEnd && tailUsed + gs[tailBegin - 1].width <= tailRoom) {
    tailUsed += gs[--tailBegin].width;
  }
  line = makeLine(gs, 0, headEnd, false);
  line.graphemes.push_back(ellipsis);
  line.graphemes.insert(line.graphemes.end(), gs.begin() + static_cast<std::ptrdiff_t>(tailBegin),
                        gs.end());
  line.width = headUsed + 1 + tailUsed;
  return line;
}

std::vector<TextLine> UnicodeText::lines(std::string_view text, std::optional<int> width,
                                         std::optional<int> lineLimit, TruncationMode truncation) {
  const auto paras = paragraphs(text);
  std::vector<TextLine> out;
  // Where each line starts: paragraph and cluster, so a cut line can take in the rest.
  std::vector<std::pair<size_t, size_t>> starts;
  for (size_t p = 0; p < paras.size(); ++p) {
    std::vector<size_t> begins;
    if (width) {
      wrap(paras[p], std::max(1, *width), out, begins);
    } else {
      begins.push_back(0);
      out.push_back(makeLine(paras[p], 0, paras[p].size(), false));
    }
    for (size_t begin : begins) starts.emplace_back(p, begin);
  }
  const int limit = lineLimit ? std::max(1, *lineLimit) : 0;
  if (!lineLimit || out.size() <= static_cast<size_t>(limit)) return out;
  const auto [para, from] = starts[static_cast<size_t>(limit - 1)];
  std::vector<Grapheme> rest(paras[para].begin() + static_cast<std::ptrdiff_t>(from),
                             paras[para].end());
  for (size_t p = para + 1; p < paras.size(); ++p) {
    rest.push_back({" ", 1, true, true});
    rest.insert(rest.end(), paras[p].begin(), paras[p].end());
  }
  out.resize(static_cast<size_t>(limit));
  if (width) {
    out.back() = fitted(std::move(rest), std::max(1, *width), truncation);
  } else {
    out.back().graphemes.push_back(ellipsis);
    out.back().width += 1;
  }
  return out;
}

}  // namespace palewick::ui
