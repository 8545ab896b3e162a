#include "Platform/UI/Layout.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>

namespace palewick::ui {

namespace {

constexpr double W = pointsPerColumn;
constexpr double H = pointsPerRow;
constexpr double defaultSpacing = 8;
constexpr double listMargin = 4 * H;

int cellsFor(double width) { return static_cast<int>(std::floor(width / W + 1e-9)); }

bool isEmpty(const View& view) { return view.kind == View::Kind::empty; }

double encode(const std::optional<double>& v) { return v ? *v : -1; }

double clampTo(double v, std::optional<double> lo, std::optional<double> hi) {
  if (hi) v = std::min(v, *hi);
  if (lo) v = std::max(v, *lo);
  return v;
}

std::string childKey(const std::string& parent, const View& child, size_t index) {
  return (parent == "/" ? std::string() : parent) + "/" +
         (child.identity.empty() ? std::to_string(index) : "#" + child.identity);
}

}  // namespace

double Layout::snapWidth(double points) {
  if (!std::isfinite(points)) return points;
  return std::floor(points / W + 0.5) * W;
}

double Layout::snapHeight(double points) {
  if (!std::isfinite(points)) return points;
  return std::ceil(points / H - 0.5) * H;
}

size_t Layout::KeyHash::operator()(const Key& k) const {
  size_t h = std::hash<const void*>()(k.view);
  h = h * 31 + k.level;
  h = h * 31 + std::hash<double>()(k.width);
  h = h * 31 + std::hash<double>()(k.height);
  return h;
}

ViewEnvironment environmentOf(const View& view, const ViewEnvironment& parent) {
  ViewEnvironment e = parent;
  if (view.fontValue) e.font = *view.fontValue;
  if (view.isBold) e.bold = true;
  if (view.foreground) e.foreground = *view.foreground;
  if (view.isDisabled) e.disabled = true;
  if (view.hidesLabels) e.labelsHidden = *view.hidesLabels;
  if (view.lineLimitValue) e.lineLimit = view.lineLimitValue;
  if (view.truncation) e.truncation = *view.truncation;
  if (view.textAlignment) e.textAlignment = *view.textAlignment;
  if (view.hasMonospacedDigits) e.monospacedDigits = true;
  return e;
}

std::vector<std::vector<TextLine>> radioChoiceLines(const View& view,
                                                    const ViewEnvironment& environment,
                                                    int widthCells) {
  const ControlParts parts = controlParts(view, environment);
  const int labelWidth = parts.label.empty() ? 0 : UnicodeText::width(parts.label) + 1;
  const int room = std::max(1, widthCells - labelWidth - 4);
  std::vector<std::vector<TextLine>> out;
  for (const auto& choice : view.choices) {
    out.push_back(UnicodeText::lines(choice, room, std::nullopt, TruncationMode::tail));
  }
  return out;
}

std::string controlValueText(const View& view) {
  switch (view.kind) {
    case View::Kind::picker: {
      const auto i = view.intValue.get();
      return i >= 0 && static_cast<size_t>(i) < view.choices.size()
                 ? view.choices[static_cast<size_t>(i)]
                 : std::string();
    }
    case View::Kind::datePicker:
      if (!view.calendar) return {};
      return view.dateComponents == DatePickerComponents::date
                 ? view.calendar->mediumDateText(view.dateValue.get())
                 : view.calendar->shortTimeText(view.dateValue.get());
    case View::Kind::textField:
      return view.textValue.get();
    case View::Kind::labeled:
      return view.detail;
    case View::Kind::stepper:
      return std::to_string(view.intValue.get());
    default:
      return {};
  }
}

ControlParts controlParts(const View& view, const ViewEnvironment& e) {
  ControlParts parts;
  const bool showLabel = !e.labelsHidden;
  switch (view.kind) {
    case View::Kind::button:
      parts.label = view.text;
      parts.controlWidth = view.controlSizeValue == ControlSize::large ? 6 : 4;
      break;
    case View::Kind::toggle:
      parts.label = view.text;
      parts.controlWidth = view.toggleStyleValue == ToggleStyle::checkbox ? 4 : 5;
      parts.spreads = view.toggleStyleValue == ToggleStyle::switchStyle;
      break;
    case View::Kind::textField: {
      if (showLabel && e.formRow) parts.label = view.text;
      const int content =
          std::max({UnicodeText::width(view.detail), UnicodeText::width(view.textValue.get()), 10});
      parts.controlWidth = content + 2;
      parts.spreads = true;
      break;
    }
    case View::Kind::picker: {
      if (showLabel) parts.label = view.text;
      int widest = 0, total = 1;
      for (const auto& choice : view.choices) {
        const int w = UnicodeText::width(choice);
        widest = std::max(widest, w);
        total += w + 3;
      }
      if (view.pickerStyleValue == PickerStyle::segmented) {
        parts.controlWidth = total;
      } else if (view.pickerStyleValue == PickerStyle::radioGroup) {
        parts.controlWidth = widest + 4;
        parts.rows = std::max<int>(1, static_cast<int>(view.choices.size()));
      } else {
        parts.controlWidth = widest + 4;
        parts.spreads = true;
      }
      break;
    }
    case View::Kind::stepper:
      if (showLabel) parts.label = view.text;
      parts.controlWidth = 5;
      parts.spreads = true;
      break;
    case View::Kind::datePicker:
      if (showLabel) parts.label = view.text;
      parts.controlWidth = UnicodeText::width(controlValueText(view)) + 2;
      parts.spreads = true;
      break;
    case View::Kind::labeled:
      if (showLabel) parts.label = view.text;
      parts.controlWidth = UnicodeText::width(view.detail);
      parts.spreads = true;
      break;
    default:
      break;
  }
  return parts;
}

Size Layout::sizeThatFits(const View& view, ProposedSize proposal,
                          const ViewEnvironment& environment) {
  return measure(view, environment, proposal);
}

Size Layout::measure(const View& view, const ViewEnvironment& parent, ProposedSize p) {
  const ViewEnvironment own = environmentOf(view, parent);
  return measureLevel(view, own, view.layout.size(), p);
}

Size Layout::measureLevel(const View& view, const ViewEnvironment& own, size_t level,
                          ProposedSize p) {
  const Key key{&view, level, encode(p.width), encode(p.height)};
  if (auto it = cache_.find(key); it != cache_.end()) return it->second;
  Size size;
  if (level == 0) {
    size = measureCore(view, own, p);
  } else {
    const LayoutModifier& m = view.layout[level - 1];
    switch (m.kind) {
      case LayoutModifier::Kind::padding: {
        const double dx = snapWidth(m.insets.leading) + snapWidth(m.insets.trailing);
        const double dy = snapHeight(m.insets.top) + snapHeight(m.insets.bottom);
        ProposedSize inner{p.width ? std::optional(std::max(0.0, *p.width - dx)) : std::nullopt,
                           p.height ? std::optional(std::max(0.0, *p.height - dy)) : std::nullopt};
        const Size s = measureLevel(view, own, level - 1, inner);
        size = {s.width + dx, s.height + dy};
        break;
      }
      case LayoutModifier::Kind::fixedSize: {
        ProposedSize inner{m.horizontal ? std::nullopt : p.width,
                           m.vertical ? std::nullopt : p.height};
        size = measureLevel(view, own, level - 1, inner);
        break;
      }
      case LayoutModifier::Kind::frame: {
        const Frame& f = m.frame;
        if (!f.flexible) {
          ProposedSize inner{f.width ? std::optional(snapWidth(*f.width)) : p.width,
                             f.height ? std::optional(snapHeight(*f.height)) : p.height};
          const Size s = measureLevel(view, own, level - 1, inner);
          size = {f.width ? snapWidth(*f.width) : s.width,
                  f.height ? snapHeight(*f.height) : s.height};
          break;
        }
        auto snapOpt = [](std::optional<double> v, double (*snap)(double)) {
          return v ? std::optional(snap(*v)) : std::nullopt;
        };
        const auto minW = snapOpt(f.minWidth, &Layout::snapWidth);
        const auto maxW = snapOpt(f.maxWidth, &Layout::snapWidth);
        const auto idealW = snapOpt(f.idealWidth, &Layout::snapWidth);
        const auto minH = snapOpt(f.minHeight, &Layout::snapHeight);
        const auto maxH = snapOpt(f.maxHeight, &Layout::snapHeight);
        const auto idealH = snapOpt(f.idealHeight, &Layout::snapHeight);
        ProposedSize inner = p;
        if (inner.width) {
          inner.width = clampTo(*inner.width, minW, maxW);
        } else if (idealW) {
          inner.width = idealW;
        }
        if (inner.height) {
          inner.height = clampTo(*inner.height, minH, maxH);
        } else if (idealH) {
          inner.height = idealH;
        }
        const Size s = measureLevel(view, own, level - 1, inner);
        size = s;
        const double pw = p.width ? *p.width : s.width;
        const double ph = p.height ? *p.height : s.height;
        if (minW) size.width = std::max(*minW, std::min(size.width, std::max(pw, *minW)));
        if (maxW) size.width = std::min(*maxW, std::max(size.width, pw));
        if (minH) size.height = std::max(*minH, std::min(size.height, std::max(ph, *minH)));
        if (maxH) size.height = std::min(*maxH, std::max(size.height, ph));
        if (!std::isfinite(size.width)) size.width = s.width;
        if (!std::isfinite(size.height)) size.height = s.height;
        break;
      }
    }
  }
  cache_.emplace(key, size);
  return size;
}

std::vector<Size> Layout::stackSizes(const View& stack, const ViewEnvironment& own,
                                     ProposedSize p) {
  const bool vertical = stack.kind == View::Kind::vstack;
  ViewEnvironment childEnv = own;
  childEnv.formRow = false;
  childEnv.axis = vertical ? ViewEnvironment::Axis::vertical : ViewEnvironment::Axis::horizontal;
  const double spacing = vertical ? snapHeight(stack.spacing.value_or(defaultSpacing))
                                  : snapWidth(stack.spacing.value_or(defaultSpacing));
  std::vector<size_t> shown;
  for (size_t i = 0; i < stack.children.size(); ++i) {
    if (!isEmpty(stack.children[i])) shown.push_back(i);
  }
  std::vector<Size> sizes(stack.children.size());
  const auto along = vertical ? p.height : p.width;
  auto proposal = [&](std::optional<double> length) {
    return vertical ? ProposedSize{p.width, length} : ProposedSize{length, p.height};
  };
  auto length = [&](Size s) { return vertical ? s.height : s.width; };
  if (!along) {
    for (size_t i : shown) sizes[i] = measure(stack.children[i], childEnv, proposal(std::nullopt));
    return sizes;
  }
  // The platform's way, on a grid where a text too wide for its share wraps: the children that
  // can grow without end (spacers, frames without a maximum) wait until the others have taken
  // what they need, and texts that may wrap go after the controls and other fixed children, so
  // a control's title is cut only when the texts beside it cannot give way. Within each group
  // the least flexible goes first, offered an even share of what is left less what the groups
  // after it need at least; the growing ones share the rest in their order.
  std::vector<std::pair<double, size_t>> fixed, wrapping, growing;
  double wrappingLeast = 0, growingLeast = 0;
  for (size_t i : shown) {
    const View& child = stack.children[i];
    const double least = length(measure(child, childEnv, proposal(0.0)));
    const double most = length(measure(child, childEnv, proposal(infinity)));
    const bool wraps = (child.kind == View::Kind::text || child.kind == View::Kind::link) &&
                       environmentOf(child, childEnv).lineLimit.value_or(0) != 1 && !vertical;
    if (!std::isfinite(most)) {
      growing.emplace_back(least, i);
      growingLeast += least;
    } else if (wraps) {
      wrapping.emplace_back(most - least, i);
      wrappingLeast += least;
    } else {
      fixed.emplace_back(most - least, i);
    }
  }
  const auto byFlexibility = [](const auto& a, const auto& b) { return a.first < b.first; };
  std::stable_sort(fixed.begin(), fixed.end(), byFlexibility);
  std::stable_sort(wrapping.begin(), wrapping.end(), byFlexibility);
  double remaining = *along - spacing * static_cast<double>(shown.empty() ? 0 : shown.size() - 1);
  auto offer = [&](const std::vector<std::pair<double, size_t>>& children, double held) {
    size_t left = children.size();
    for (const auto& [flex, i] : children) {
      double share = std::max(0.0, (remaining - held) / static_cast<double>(left));
      share = vertical ? std::floor(share / H) * H : std::floor(share / W) * W;
      sizes[i] = measure(stack.children[i], childEnv, proposal(share));
      remaining -= length(sizes[i]);
      --left;
    }
  };
  offer(fixed, wrappingLeast + growingLeast);
  offer(wrapping, growingLeast);
  offer(growing, 0);
  return sizes;
}

Size Layout::measureCore(const View& view, const ViewEnvironment& e, ProposedSize p) {
  switch (view.kind) {
    case View::Kind::empty:
      return {};
    case View::Kind::text:
    case View::Kind::link: {
      std::optional<int> widthCells;
      if (p.width && std::isfinite(*p.width)) widthCells = cellsFor(*p.width);
      std::optional<int> limit = e.lineLimit;
      if (p.height && std::isfinite(*p.height)) {
        const int fit = std::max(1, static_cast<int>(std::floor(*p.height / H + 1e-9)));
        limit = limit ? std::min(*limit, fit) : fit;
      }
      const auto& lines = textLines(view, e, widthCells, limit.value_or(0));
      int widest = 0;
      for (const auto& line : lines) widest = std::max(widest, line.width);
      return {widest * W, static_cast<double>(lines.size()) * H};
    }
    case View::Kind::image:
      return {2 * W, H};
    case View::Kind::spacer: {
      const double least = e.axis == ViewEnvironment::Axis::vertical
                               ? snapHeight(view.minLength.value_or(8))
                               : snapWidth(view.minLength.value_or(8));
      switch (e.axis) {
        case ViewEnvironment::Axis::vertical:
          return {0, std::max(least, p.height.value_or(least))};
        case ViewEnvironment::Axis::horizontal:
          return {std::max(least, p.width.value_or(least)), 0};
        case ViewEnvironment::Axis::none:
          return {p.width.value_or(0), p.height.value_or(0)};
      }
      return {};
    }
    case View::Kind::divider:
      if (e.axis == ViewEnvironment::Axis::horizontal) return {W, p.height.value_or(H)};
      return {p.width.value_or(0), H};
    case View::Kind::vstack:
    case View::Kind::hstack: {
      const bool vertical = view.kind == View::Kind::vstack;
      const auto sizes = stackSizes(view, e, p);
      double along = 0, across = 0;
      size_t count = 0;
      for (size_t i = 0; i < sizes.size(); ++i) {
        if (isEmpty(view.children[i])) continue;
        along += vertical ? sizes[i].height : sizes[i].width;
        across = std::max(across, vertical ? sizes[i].width : sizes[i].height);
        ++count;
      }
      const double spacing = vertical ? snapHeight(view.spacing.value_or(defaultSpacing))
                                      : snapWidth(view.spacing.value_or(defaultSpacing));
      if (count > 1) along += spacing * static_cast<double>(count - 1);
      return vertical ? Size{across, along} : Size{along, across};
    }
    case View::Kind::scrollView: {
      if (view.children.empty()) return {p.width.value_or(0), p.height.value_or(0)};
      ViewEnvironment inner = e;
      inner.axis = ViewEnvironment::Axis::none;
      inner.formRow = false;
      const Size content = measure(view.children[0], inner, {p.width, std::nullopt});
      return {p.width.value_or(content.width), p.height.value_or(content.height)};
    }
    case View::Kind::groupBox: {
      const double titleRows = view.text.empty() ? 0 : H;
      const double dx = 2 * W, dy = 2 * H + titleRows;
      if (view.children.empty()) return {dx, dy};
      ViewEnvironment inner = e;
      inner.axis = ViewEnvironment::Axis::none;
      inner.formRow = false;
      const Size s =
          measure(view.children[0], inner,
                  {p.width ? std::optional(std::max(0.0, *p.width - dx)) : std::nullopt,
                   p.height ? std::optional(std::max(0.0, *p.height - dy)) : std::nullopt});
      const double titleWidth = (UnicodeText::width(view.text) + 4) * W;
      return {std::max(s.width + dx, titleRows > 0 ? titleWidth : 0.0), s.height + dy};
    }
    case View::Kind::form:
    case View::Kind::list: {
      // They take what they are offered; only an unspecified length needs the content.
      if (p.width && p.height) return {*p.width, *p.height};
      LayoutNode scratch;
      Rect rect(0, 0, p.width.value_or(0), p.height.value_or(0));
      if (!p.width) {
        double widest = 0;
        ViewEnvironment inner = e;
        inner.axis = ViewEnvironment::Axis::none;
        for (const View& child : view.children) {
          const auto& rows =
              child.kind == View::Kind::section ? child.children : std::vector<View>{};
          for (const View& row : rows) {
            widest = std::max(widest, measure(row, inner, {}).width);
          }
          if (child.kind != View::Kind::section) {
            widest = std::max(widest, measure(child, inner, {}).width);
          }
        }
        rect.size.width = widest + 6 * W;
      }
      placeScrolling(view, e, rect, scratch);
      return {rect.size.width, p.height.value_or(scratch.contentHeight)};
    }
    case View::Kind::section: {
      double height = 0, width = 0;
      for (const View& row : view.children) {
        const Size s = measure(row, e, {p.width, std::nullopt});
        height += s.height;
        width = std::max(width, s.width);
      }
      return {width, height};
    }
    default:
      break;
  }
  // Controls: one row (a radio group one per choice).
  const ControlParts parts = controlParts(view, e);
  const int labelWidth = UnicodeText::width(parts.label);
  const bool joined =
      view.kind == View::Kind::button ||
      (view.kind == View::Kind::toggle && view.toggleStyleValue == ToggleStyle::checkbox);
  const int natural = labelWidth + (parts.label.empty() || joined ? 0 : 1) + parts.controlWidth;
  double width = natural * W;
  const bool greedy = view.kind == View::Kind::textField || (parts.spreads && e.formRow);
  if (p.width && std::isfinite(*p.width)) {
    width = greedy ? std::max(*p.width, 0.0) : std::min(width, std::floor(*p.width / W) * W);
  }
  if (view.kind == View::Kind::picker && view.pickerStyleValue == PickerStyle::radioGroup) {
    // Each choice wraps beside its button rather than being cut.
    int rows = 0;
    for (const auto& choice : radioChoiceLines(view, e, cellsFor(width))) {
      rows += static_cast<int>(choice.size());
    }
    return {width, std::max(1, rows) * H};
  }
  return {width, parts.rows * H};
}

size_t LineCache::KeyHash::operator()(const Key& k) const {
  size_t h = std::hash<std::string>()(k.text);
  h = h * 31 + std::hash<int>()(k.width);
  h = h * 31 + std::hash<int>()(k.limit);
  return h * 31 + static_cast<size_t>(k.truncation);
}

const std::vector<TextLine>& LineCache::lines(const std::string& text,
                                              std::optional<int> widthCells, int limit,
                                              TruncationMode truncation) {
  Key key{text, widthCells.value_or(-1), limit, truncation};
  auto it = entries_.find(key);
  if (it == entries_.end()) {
    // A limit the text does not reach lays it out as without one.
    if (limit > 0) {
      const auto& all = lines(text, widthCells, 0, truncation);
      if (all.size() <= static_cast<size_t>(limit)) return all;
    }
    ++laidOut_;
    it = entries_
             .emplace(std::move(key),
                      Entry{UnicodeText::lines(text, widthCells,
                                               limit > 0 ? std::optional(limit) : std::nullopt,
                                               truncation),
                            pass_})
             .first;
  }
  it->second.pass = pass_;
  return it->second.lines;
}

void LineCache::beginPass() {
  ++pass_;
  if (entries_.size() <= keptWithoutSweep) return;
  std::erase_if(entries_, [this](const auto& entry) { return entry.second.pass + 1 < pass_; });
}

const std::vector<TextLine>& Layout::textLines(const View& view, const ViewEnvironment& own,
                                               std::optional<int> widthCells, int limit) {
  const Key key{&view, static_cast<size_t>(own.truncation),
                widthCells ? static_cast<double>(*widthCells) : -1.0, static_cast<double>(limit)};
  auto it = lines_.find(key);
  if (it == lines_.end()) {
    it = lines_.emplace(key, &shared_->lines(view.text, widthCells, limit, own.truncation)).first;
  }
  return *it->second;
}

LayoutNode Layout::place(const View& root, Size size) {
  cache_.clear();
  lines_.clear();
  shared_->beginPass();
  size = {snapWidth(size.width), snapHeight(size.height)};
  LayoutNode node;
  const Rect all(0, 0, size.width, size.height);
  ProposedSize p{size.width, size.height};
  const Size chosen = measure(root, {}, p);
  placeView(root, {}, Rect(0, 0, chosen.width, chosen.height), p,
            root.identity.empty() ? "/" : "/#" + root.identity, all, node);
  return node;
}

void Layout::placeView(const View& view, const ViewEnvironment& parent, Rect rect, ProposedSize p,
                       const std::string& key, Rect clip, LayoutNode& out) {
  out.view = &view;
  out.key = key;
  out.clip = clip;
  out.environment = environmentOf(view, parent);
  placeLevel(view, out.environment, view.layout.size(), rect, p, out);
}

void Layout::placeLevel(const View& view, const ViewEnvironment& own, size_t level, Rect rect,
                        ProposedSize p, LayoutNode& out) {
  if (level == 0) {
    placeCore(view, own, rect, p, out);
    return;
  }
  const LayoutModifier& m = view.layout[level - 1];
  switch (m.kind) {
    case LayoutModifier::Kind::padding: {
      const double l = snapWidth(m.insets.leading), r = snapWidth(m.insets.trailing);
      const double t = snapHeight(m.insets.top), b = snapHeight(m.insets.bottom);
      Rect inner(rect.origin.x + l, rect.origin.y + t, std::max(0.0, rect.size.width - l - r),
                 std::max(0.0, rect.size.height - t - b));
      placeLevel(view, own, level - 1, inner, {inner.size.width, inner.size.height}, out);
      return;
    }
    case LayoutModifier::Kind::fixedSize: {
      ProposedSize inner{m.horizontal ? std::nullopt : p.width,
                         m.vertical ? std::nullopt : p.height};
      const Size s = measureLevel(view, own, level - 1, inner);
      placeLevel(view, own, level - 1, Rect(rect.origin, s), inner, out);
      return;
    }
    case LayoutModifier::Kind::frame: {
      ProposedSize inner{rect.size.width, rect.size.height};
      const Size s = measureLevel(view, own, level - 1, inner);
      const Alignment a = m.frame.alignment;
      double x = rect.origin.x, y = rect.origin.y;
      if (a.horizontal == HorizontalAlignment::center) {
        x += std::floor((rect.size.width - s.width) / 2 / W) * W;
      } else if (a.horizontal == HorizontalAlignment::trailing) {
        x += rect.size.width - s.width;
      }
      if (a.vertical == VerticalAlignment::center) {
        y += std::floor((rect.size.height - s.height) / 2 / H) * H;
      } else if (a.vertical == VerticalAlignment::bottom) {
        y += rect.size.height - s.height;
      }
      placeLevel(view, own, level - 1, Rect(x, y, s.width, s.height), inner, out);
      return;
    }
  }
}

void Layout::placeCore(const View& view, const ViewEnvironment& e, Rect rect, ProposedSize p,
                       LayoutNode& out) {
  out.frame = rect;
  switch (view.kind) {
    case View::Kind::text:
    case View::Kind::link: {
      std::optional<int> limit = e.lineLimit;
      const int fit = std::max(1, static_cast<int>(std::floor(rect.size.height / H + 1e-9)));
      limit = limit ? std::min(*limit, fit) : fit;
      out.lines = textLines(view, e, cellsFor(rect.size.width), limit.value_or(0));
      return;
    }
    case View::Kind::vstack:
    case View::Kind::hstack: {
      const bool vertical = view.kind == View::Kind::vstack;
      // A length left unspecified (a fixed size) shares nothing out: each child takes its ideal
      // length, as when the stack was measured.
      const auto sizes =
          stackSizes(view, e,
                     {p.width ? std::optional<double>(rect.size.width) : std::nullopt,
                      p.height ? std::optional<double>(rect.size.height) : std::nullopt});
      ViewEnvironment childEnv = e;
      childEnv.formRow = false;
      childEnv.axis =
          vertical ? ViewEnvironment::Axis::vertical : ViewEnvironment::Axis::horizontal;
      const double spacing = vertical ? snapHeight(view.spacing.value_or(defaultSpacing))
                                      : snapWidth(view.spacing.value_or(defaultSpacing));
      double at = vertical ? rect.origin.y : rect.origin.x;
      bool first = true;
      for (size_t i = 0; i < view.children.size(); ++i) {
        const View& child = view.children[i];
        if (isEmpty(child)) continue;
        if (!first) at += spacing;
        first = false;
        const Size s = sizes[i];
        double x, y;
        if (vertical) {
          y = at;
          x = rect.origin.x;
          if (view.horizontalAlignment == HorizontalAlignment::center) {
            x += std::floor((rect.size.width - s.width) / 2 / W) * W;
          } else if (view.horizontalAlignment == HorizontalAlignment::trailing) {
            x += rect.size.width - s.width;
          }
          at += s.height;
        } else {
          x = at;
          y = rect.origin.y;
          if (view.verticalAlignment == VerticalAlignment::center) {
            y += std::floor((rect.size.height - s.height) / 2 / H) * H;
          } else if (view.verticalAlignment == VerticalAlignment::bottom) {
            y += rect.size.height - s.height;
          }
          at += s.width;
        }
        LayoutNode& node = out.children.emplace_back();
        const ProposedSize childProposal = vertical ? ProposedSize{rect.size.width, s.height}
                                                    : ProposedSize{s.width, rect.size.height};
        placeView(child, childEnv, Rect(x, y, s.width, s.height), childProposal,
                  childKey(out.key, child, i), out.clip, node);
      }
      return;
    }
    case View::Kind::scrollView:
    case View::Kind::form:
    case View::Kind::list:
      placeScrolling(view, e, rect, out);
      return;
    case View::Kind::groupBox: {
      if (view.children.empty()) return;
      const double titleRows = view.text.empty() ? 0 : H;
      Rect inner(rect.origin.x + W, rect.origin.y + titleRows + H,
                 std::max(0.0, rect.size.width - 2 * W),
                 std::max(0.0, rect.size.height - 2 * H - titleRows));
      ViewEnvironment childEnv = e;
      childEnv.axis = ViewEnvironment::Axis::none;
      childEnv.formRow = false;
      const View& child = view.children[0];
      const Size s = measure(child, childEnv, {inner.size.width, inner.size.height});
      placeView(child, childEnv, Rect(inner.origin, s), {inner.size.width, inner.size.height},
                childKey(out.key, child, 0), out.clip, out.children.emplace_back());
      return;
    }
    default:
      return;
  }
}

void Layout::placeScrolling(const View& view, const ViewEnvironment& e, Rect rect,
                            LayoutNode& out) {
  out.frame = rect;
  double offset = 0;
  if (scrollOffsets_) {
    if (auto it = scrollOffsets_->find(out.key); it != scrollOffsets_->end()) offset = it->second;
  }
  const Rect clip = [&] {
    const double x0 = std::max(out.clip.minX(), rect.minX());
    const double y0 = std::max(out.clip.minY(), rect.minY());
    const double x1 = std::min(out.clip.maxX(), rect.maxX());
    const double y1 = std::min(out.clip.maxY(), rect.maxY());
    return Rect(x0, y0, std::max(0.0, x1 - x0), std::max(0.0, y1 - y0));
  }();
  ViewEnvironment childEnv = e;
  childEnv.axis = ViewEnvironment::Axis::none;
  childEnv.formRow = false;

  // Lays the content out from the top; returns its height. Called again once the offset is
  // known, since children record absolute frames.
  auto lay = [&](double scroll) {
    out.children.clear();
    double y = rect.origin.y - scroll;
    if (view.kind == View::Kind::scrollView) {
      if (view.children.empty()) return 0.0;
      const View& child = view.children[0];
      const Size s = measure(child, childEnv, {rect.size.width, std::nullopt});
      double x = rect.origin.x;
      if (s.width < rect.size.width) x += std::floor((rect.size.width - s.width) / 2 / W) * W;
      placeView(child, childEnv, Rect(x, y, s.width, s.height), {rect.size.width, std::nullopt},
                childKey(out.key, child, 0), clip, out.children.emplace_back());
      return s.height;
    }
    const bool isForm = view.kind == View::Kind::form;
    // A form draws each section as a box: a border around rows with one column of margin.
    const double inset = isForm ? 2 * W : W;
    const double rowWidth = std::max(0.0, rect.size.width - 2 * inset - (isForm ? 2 * W : 0));
    const double startY = y;
    bool first = true;
    for (size_t s = 0; s < view.children.size(); ++s) {
      const View& child = view.children[s];
      if (isEmpty(child)) continue;
      LayoutNode& node = out.children.emplace_back();
      const std::string key = childKey(out.key, child, s);
      if (child.kind != View::Kind::section) {
        // A row outside any section.
        const Size size = measure(child, childEnv, {rowWidth, std::nullopt});
        placeView(child, childEnv, Rect(rect.origin.x + inset, y, size.width, size.height),
                  {rowWidth, std::nullopt}, key, clip, node);
        node.selected =
            !child.tagValue.empty() && view.selection && view.selection.get() == child.tagValue;
        y += size.height;
        first = false;
        continue;
      }
      if (!first) y += H;
      first = false;
      node.view = &child;
      node.key = key;
      node.clip = clip;
      node.environment = environmentOf(child, childEnv);
      if (!child.text.empty()) y += H;  // the header
      const double top = y;
      if (isForm) y += H;  // the box's top border
      ViewEnvironment rowEnv = node.environment;
      rowEnv.formRow = isForm;
      for (size_t r = 0; r < child.children.size(); ++r) {
        const View& row = child.children[r];
        if (isEmpty(row)) continue;
        const Size size = measure(row, rowEnv, {rowWidth, std::nullopt});
        // A long list places only the rows in view and a few beside them; the others are only
        // measured, for the content's height. A form's rows are all placed: they are controls
        // the focus moves over.
        if (!isForm &&
            (y + size.height < clip.minY() - listMargin || y > clip.maxY() + listMargin)) {
          y += size.height;
          continue;
        }
        LayoutNode& rowNode = node.children.emplace_back();
        const double x = rect.origin.x + inset + (isForm ? W : 0);
        placeView(row, rowEnv, Rect(x, y, size.width, size.height), {rowWidth, std::nullopt},
                  childKey(key, row, r), clip, rowNode);
        rowNode.selected =
            !row.tagValue.empty() && view.selection && view.selection.get() == row.tagValue;
        y += size.height;
      }
      if (isForm) y += H;  // bottom border
      node.frame = Rect(rect.origin.x + (isForm ? W : 0), top,
                        std::max(0.0, rect.size.width - (isForm ? 2 * W : 0)), y - top);
    }
    return y - startY;
  };
  double contentHeight = lay(0);
  const double most = std::max(0.0, contentHeight - rect.size.height);
  offset = std::clamp(std::floor(offset / H) * H, 0.0, most);
  if (offset > 0) contentHeight = lay(offset);
  out.contentHeight = contentHeight;
  out.scrollOffset = offset;
}

}  // namespace palewick::ui
