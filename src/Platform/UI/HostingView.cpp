#include "Platform/UI/HostingView.h"

#include <algorithm>
#include <cmath>

namespace palewick::ui {

namespace {

constexpr std::string_view dialogPrefix = "dialog:";

bool isPopUp(const View& view) {
  return view.kind == View::Kind::picker && view.pickerStyleValue == PickerStyle::menu;
}

bool isFocusable(const View& view) {
  switch (view.kind) {
    case View::Kind::button:
    case View::Kind::link:
    case View::Kind::textField:
    case View::Kind::toggle:
    case View::Kind::picker:
    case View::Kind::stepper:
    case View::Kind::datePicker:
    case View::Kind::list:
      return true;
    default:
      return false;
  }
}

const ConfirmationDialog* shownDialog(const View& view) {
  if (view.dialog && view.dialog->isPresented.get()) return view.dialog.get();
  for (const View& child : view.children) {
    if (const auto* d = shownDialog(child)) return d;
  }
  return nullptr;
}

void prefixKeys(LayoutNode& node) {
  node.key = std::string(dialogPrefix) + node.key;
  for (auto& child : node.children) prefixKeys(child);
}

std::string roleOf(const View& view) {
  switch (view.kind) {
    case View::Kind::text:
      return "text";
    case View::Kind::image:
      return "image";
    case View::Kind::button:
      return "button";
    case View::Kind::link:
      return "link";
    case View::Kind::textField:
      return "textField";
    case View::Kind::toggle:
      return view.toggleStyleValue == ToggleStyle::checkbox ? "checkbox" : "toggle";
    case View::Kind::picker:
      return "picker";
    case View::Kind::stepper:
      return "stepper";
    case View::Kind::datePicker:
      return "datePicker";
    case View::Kind::labeled:
      return "labeled";
    case View::Kind::divider:
      return "divider";
    case View::Kind::scrollView:
      return "scrollView";
    case View::Kind::groupBox:
      return "groupBox";
    case View::Kind::form:
      return "form";
    case View::Kind::section:
      return "section";
    case View::Kind::list:
      return "list";
    default:
      return {};
  }
}

}  // namespace

HostingView::HostingView(std::function<View()> body, MainQueue mainQueue)
    : body_(std::move(body)), mainQueue_(std::move(mainQueue)) {
  redraw();
}

void HostingView::observe(ObservableObject& model) {
  subscriptions_.push_back(model.onWillChange([this, pending = pending_, alive = alive_] {
    if (*pending) return;
    *pending = true;
    mainQueue_([this, pending, alive] {
      if (!*alive || !*pending) return;
      *pending = false;
      redraw();
    });
  }));
}

void HostingView::redraw() {
  *pending_ = false;
  tree_ = body_();
  ++redraws_;
  sheet_ = View();
  if (const ConfirmationDialog* d = shownDialog(tree_)) {
    std::vector<View> buttons;
    for (const auto& action : d->actions) {
      auto run = [flag = d->isPresented, work = action.action] {
        flag.set(false);
        if (work) work();
      };
      buttons.push_back(button(action.title, run, action.role).id(action.title));
    }
    std::vector<View> rows;
    rows.push_back(
        text(d->title).font(Font::headline).multilineTextAlignment(HorizontalAlignment::center));
    if (!d->message.empty()) {
      rows.push_back(text(d->message)
                         .foregroundStyle(ForegroundStyle::secondary)
                         .multilineTextAlignment(HorizontalAlignment::center));
    }
    rows.push_back(vstack(HorizontalAlignment::center, 0, std::move(buttons)));
    sheet_ = vstack(HorizontalAlignment::center, 16, std::move(rows)).padding(16);
  }
  laidOutSize_.reset();
  reconcile();
}

void HostingView::reconcile() {
  if (!laidOutSize_) return;
  bool found = false;
  for (const Placed& p : focusable()) found = found || p.node->key == focused_;
  if (!found) focused_.clear();
  if (!openPicker_.empty() && openPicker_ != focused_) closePicker();
  for (auto it = editors_.begin(); it != editors_.end();) {
    it = find(it->first) ? std::next(it) : editors_.erase(it);
  }
  if (!selectedText_.empty() && !find(selectedText_)) selectedText_.clear();
}

void HostingView::ensureLayout(Size size) {
  if (laidOutSize_ && *laidOutSize_ == size) {
    resolveDefaultFocus();
    return;
  }
  laidOutSize_ = size;
  Layout layout(&scrollOffsets_, &lineCache_);
  root_ = layout.place(tree_, size);
  sheetRoot_ = LayoutNode();
  sheetFrame_ = Rect();
  if (sheet_.kind != View::Kind::empty) {
    const double width = std::min(size.width - 4 * pointsPerColumn, 46 * pointsPerColumn);
    Layout sheetLayout;
    const Size s = sheetLayout.sizeThatFits(sheet_, {width, std::nullopt});
    sheetRoot_ = sheetLayout.place(sheet_, {width, s.height});
    prefixKeys(sheetRoot_);
    const double x = std::floor((size.width - width - 2 * pointsPerColumn) / 2 / pointsPerColumn) *
                     pointsPerColumn;
    sheetFrame_ = Rect(x, 0, width + 2 * pointsPerColumn, s.height + 2 * pointsPerRow);
  }
  reconcile();
  resolveDefaultFocus();
}

void HostingView::focusDefault() {
  defaultFocusPending_ = true;
  if (laidOutSize_) resolveDefaultFocus();
}

void HostingView::resolveDefaultFocus() {
  // The tree must be the models' current one: a redraw still due would lay out another.
  if (!defaultFocusPending_ || *pending_ || !laidOutSize_) return;
  defaultFocusPending_ = false;
  for (const Placed& p : focusable()) {
    if (p.node->view->prefersDefaultFocusValue) {
      closePicker();
      focused_ = p.node->key;
      revealFocus();
      return;
    }
  }
}

const LayoutNode& HostingView::layout(Size contentSize) {
  ensureLayout(contentSize);
  return root_;
}

Size HostingView::fittingSize(ProposedSize proposal) {
  Layout layout(nullptr, &lineCache_);
  return layout.sizeThatFits(tree_, proposal);
}

CellGrid HostingView::render(const WindowChrome& chrome, Size contentSize) {
  ensureLayout(contentSize);
  RenderState state;
  state.focusedKey = focused_;
  state.selectedTextKey = selectedText_;
  if (auto it = editors_.find(focused_); it != editors_.end()) state.cursor = it->second.cursor();
  CellGrid grid = TextRenderer::window(chrome, root_, contentSize, state);
  if (sheetRoot_.view) {
    const int cols = static_cast<int>(sheetFrame_.size.width / pointsPerColumn);
    const int rows = static_cast<int>(sheetFrame_.size.height / pointsPerRow);
    CellGrid sheet(cols, rows);
    TextRenderer::draw(sheetRoot_, sheet, 1, 1, state);
    CellAttributes frame;
    frame.chrome = true;
    for (int x = 0; x < cols; ++x) {
      sheet.write(x, rows - 1, x == 0 ? "└" : x == cols - 1 ? "┘" : "─", frame, sheet.bounds());
    }
    for (int y = 0; y < rows - 1; ++y) {
      sheet.write(0, y, "│", frame, sheet.bounds());
      sheet.write(cols - 1, y, "│", frame, sheet.bounds());
    }
    // Everything behind the sheet is grayed.
    for (int y = 1; y < grid.rows() - 1; ++y) {
      for (int x = 1; x < grid.columns() - 1; ++x) {
        CellAttributes a = grid.at(x, y).attributes;
        a.disabled = true;
        a.focused = false;
        grid.paint(x, x + 1, y, a, grid.bounds());
      }
    }
    grid.blit(sheet, 1 + static_cast<int>(sheetFrame_.origin.x / pointsPerColumn), 1);
  }
  drawPickerList(grid);
  return grid;
}

const LayoutNode* HostingView::openPicker() {
  if (openPicker_.empty()) return nullptr;
  const LayoutNode* node = find(openPicker_);
  if (!node || !isPopUp(*node->view) || node->environment.disabled) return nullptr;
  return node;
}

void HostingView::drawPickerList(CellGrid& grid) {
  const LayoutNode* node = openPicker();
  if (!node) return;
  const View& v = *node->view;
  // The list opens under the picker's button (over it when there is no room below), one row per
  // choice, a check mark at the chosen one and the highlighted one in reverse video.
  const ControlParts parts = controlParts(v, node->environment);
  const auto column = [](double x) { return static_cast<int>(std::lround(x / pointsPerColumn)); };
  const auto row = [](double y) { return static_cast<int>(std::lround(y / pointsPerRow)); };
  const int x0 = 1 + column(node->frame.minX()), x1 = 1 + column(node->frame.maxX());
  const int buttonX = parts.spreads && node->environment.formRow
                          ? x1 - parts.controlWidth
                          : x0 + (parts.label.empty() ? 0 : UnicodeText::width(parts.label) + 1);
  int widest = 0;
  for (const auto& choice : v.choices) widest = std::max(widest, UnicodeText::width(choice));
  const int width = widest + 5, height = static_cast<int>(v.choices.size()) + 2;
  const int y = 1 + row(node->frame.minY());
  int top = y + 1;
  if (top + height > grid.rows() && y - height >= 0) top = y - height;
  const int left = std::max(0, std::min(buttonX, grid.columns() - width));
  CellAttributes frame;
  frame.chrome = true;
  const CellClip all = grid.bounds();
  for (int r = 0; r < height; ++r) {
    const bool edge = r == 0 || r == height - 1;
    const std::string side = r == 0 ? "┌" : r == height - 1 ? "└" : "│";
    const std::string end = r == 0 ? "┐" : r == height - 1 ? "┘" : "│";
    grid.write(left, top + r, side, frame, all);
    grid.write(left + width - 1, top + r, end, frame, all);
    if (edge) {
      for (int x = left + 1; x < left + width - 1; ++x) grid.write(x, top + r, "─", frame, all);
      continue;
    }
    const auto i = static_cast<std::int64_t>(r - 1);
    CellAttributes a;
    a.reverse = i == highlighted_;
    grid.write(left + 1, top + r, std::string(static_cast<size_t>(width - 2), ' '), a, all);
    const int x = grid.write(left + 1, top + r, i == v.intValue.get() ? "✓" : " ", a, all);
    grid.write(x + 1, top + r, v.choices[static_cast<size_t>(i)], a, all);
  }
}

void HostingView::collect(const LayoutNode& node, bool inDialog, std::vector<Placed>& out) const {
  if (node.view) out.push_back({&node, inDialog});
  for (const auto& child : node.children) collect(child, inDialog, out);
}

std::vector<HostingView::Placed> HostingView::focusable() {
  std::vector<Placed> all, out;
  if (sheetRoot_.view) {
    collect(sheetRoot_, true, all);
  } else {
    collect(root_, false, all);
  }
  for (const Placed& p : all) {
    if (isFocusable(*p.node->view) && !p.node->environment.disabled) out.push_back(p);
  }
  return out;
}

const LayoutNode* HostingView::find(const std::string& key) {
  std::vector<Placed> all;
  collect(root_, false, all);
  collect(sheetRoot_, true, all);
  for (const Placed& p : all) {
    if (p.node->key == key) return p.node;
  }
  return nullptr;
}

std::vector<HostingView::Element> HostingView::elements(Size contentSize) {
  ensureLayout(contentSize);
  std::vector<Placed> all;
  collect(root_, false, all);
  if (sheetRoot_.view) collect(sheetRoot_, true, all);
  std::vector<Element> out;
  for (const Placed& p : all) {
    const View& v = *p.node->view;
    Element e;
    e.role = roleOf(v);
    if (e.role.empty() && v.tagValue.empty()) continue;
    if (!v.tagValue.empty()) {
      e.role = "row";
      // A row is labelled by its first text.
      std::function<const View*(const View&)> firstText = [&](const View& x) -> const View* {
        if (x.kind == View::Kind::text) return &x;
        for (const View& child : x.children) {
          if (const View* t = firstText(child)) return t;
        }
        return nullptr;
      };
      if (const View* t = firstText(v)) e.label = t->text;
      e.value = v.tagValue;
    }
    e.key = p.node->key;
    if (e.label.empty()) e.label = v.text;
    if (e.value.empty()) e.value = v.kind == View::Kind::link ? v.detail : controlValueText(v);
    if (v.kind == View::Kind::list && v.selection) e.value = v.selection.get().value_or("");
    e.enabled = !p.node->environment.disabled && !(sheetRoot_.view && !p.inDialog);
    e.checked = (v.kind == View::Kind::toggle && v.isOn.get()) || p.node->selected;
    e.focused = !focused_.empty() && e.key == focused_;
    e.selectable = v.isSelectable;
    e.font = p.node->environment.font;
    e.style = p.node->environment.foreground;
    e.help = v.helpText;
    e.frame = p.node->frame;
    e.inDialog = p.inDialog;
    out.push_back(std::move(e));
  }
  return out;
}

bool HostingView::focus(const std::string& key) {
  if (!laidOutSize_) return false;
  for (const Placed& p : focusable()) {
    if (p.node->key == key) {
      if (key != focused_) closePicker();
      focused_ = key;
      revealFocus();
      return true;
    }
  }
  return false;
}

void HostingView::focusNext() {
  if (!laidOutSize_) return;
  const auto items = focusable();
  if (items.empty()) return;
  closePicker();
  size_t next = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].node->key == focused_) next = (i + 1) % items.size();
  }
  focused_ = items[next].node->key;
  revealFocus();
}

void HostingView::focusPrevious() {
  if (!laidOutSize_) return;
  const auto items = focusable();
  if (items.empty()) return;
  closePicker();
  size_t previous = items.size() - 1;
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].node->key == focused_) previous = (i + items.size() - 1) % items.size();
  }
  focused_ = items[previous].node->key;
  revealFocus();
}

void HostingView::revealFocus() {
  // Scrolls the innermost scrolling container of the focused element so the element shows.
  std::vector<const LayoutNode*> path;
  std::function<bool(const LayoutNode&)> walk = [&](const LayoutNode& node) {
    path.push_back(&node);
    if (node.key == focused_) return true;
    for (const auto& child : node.children) {
      if (walk(child)) return true;
    }
    path.pop_back();
    return false;
  };
  if (!walk(root_)) return;
  const LayoutNode* target = path.back();
  for (auto it = path.rbegin() + 1; it != path.rend(); ++it) {
    const LayoutNode& s = **it;
    const auto kind = s.view ? s.view->kind : View::Kind::empty;
    if (kind != View::Kind::scrollView && kind != View::Kind::form && kind != View::Kind::list) {
      continue;
    }
    double delta = 0;
    if (target->frame.minY() < s.frame.minY()) delta = target->frame.minY() - s.frame.minY();
    if (target->frame.maxY() > s.frame.maxY()) delta = target->frame.maxY() - s.frame.maxY();
    if (delta != 0) {
      const Size size = *laidOutSize_;
      scrollOffsets_[s.key] = s.scrollOffset + delta;
      laidOutSize_.reset();
      ensureLayout(size);
    }
    return;
  }
}

const LayoutNode* HostingView::focusedNode() { return focused_.empty() ? nullptr : find(focused_); }

TextEditor* HostingView::editor() {
  const LayoutNode* node = focusedNode();
  if (!node || node->view->kind != View::Kind::textField || node->environment.disabled) {
    return nullptr;
  }
  TextEditor& e = editors_[focused_];
  e.sync(node->view->textValue.get());
  return &e;
}

void HostingView::applyEdit(const std::function<void(TextEditor&)>& edit) {
  TextEditor* e = editor();
  if (!e) return;
  const std::string before = e->text();
  edit(*e);
  if (e->text() != before) focusedNode()->view->textValue.set(e->text());
}

void HostingView::typeText(std::string_view text) {
  applyEdit([&](TextEditor& e) { e.insert(text); });
}
void HostingView::deleteBackward() {
  applyEdit([](TextEditor& e) { e.deleteBackward(); });
}
void HostingView::deleteForward() {
  applyEdit([](TextEditor& e) { e.deleteForward(); });
}
void HostingView::moveLeft() {
  applyEdit([](TextEditor& e) { e.moveLeft(); });
}
void HostingView::moveRight() {
  applyEdit([](TextEditor& e) { e.moveRight(); });
}
void HostingView::moveToStart() {
  applyEdit([](TextEditor& e) { e.moveToStart(); });
}
void HostingView::moveToEnd() {
  applyEdit([](TextEditor& e) { e.moveToEnd(); });
}

bool HostingView::undo() {
  bool done = false;
  applyEdit([&](TextEditor& e) { done = e.undo(); });
  return done;
}

bool HostingView::redo() {
  bool done = false;
  applyEdit([&](TextEditor& e) { done = e.redo(); });
  return done;
}

void HostingView::copy() {
  if (!pasteboard_) return;
  if (!selectedText_.empty()) {
    if (const LayoutNode* node = find(selectedText_)) {
      pasteboard_->clearContents();
      pasteboard_->setString(node->view->text);
    }
    return;
  }
  if (const LayoutNode* node = focusedNode(); node && node->view->kind == View::Kind::textField) {
    pasteboard_->clearContents();
    pasteboard_->setString(node->view->textValue.get());
  }
}

void HostingView::cut() {
  copy();
  applyEdit([](TextEditor& e) {
    e.moveToEnd();
    while (e.cursor() > 0) e.deleteBackward();
  });
}

void HostingView::paste() {
  if (!pasteboard_) return;
  const auto text = pasteboard_->string();
  if (!text) return;
  applyEdit([&](TextEditor& e) { e.paste(*text); });
}

void HostingView::selectAll() {
  if (const LayoutNode* node = focusedNode(); node && node->view->isSelectable) {
    selectedText_ = node->key;
  }
}

bool HostingView::selectText(const std::string& key) {
  const LayoutNode* node = find(key);
  if (!node || !node->view->isSelectable) return false;
  selectedText_ = key;
  return true;
}

void HostingView::press() {
  const LayoutNode* node = focusedNode();
  if (!node || node->environment.disabled) return;
  const View& v = *node->view;
  switch (v.kind) {
    case View::Kind::button:
      if (v.action) v.action();
      return;
    case View::Kind::link:
      if (openURL_) openURL_(v.detail);
      return;
    case View::Kind::toggle:
      v.isOn.set(!v.isOn.get());
      return;
    case View::Kind::picker:
      if (v.choices.empty()) return;
      if (isPopUp(v)) {
        if (openPicker()) {
          submit();
        } else {
          openPicker_ = focused_;
          highlighted_ = std::clamp<std::int64_t>(v.intValue.get(), 0,
                                                  static_cast<std::int64_t>(v.choices.size()) - 1);
        }
        return;
      }
      v.intValue.set((v.intValue.get() + 1) % static_cast<std::int64_t>(v.choices.size()));
      return;
    default:
      return;
  }
}

void HostingView::submit() {
  if (const LayoutNode* list = openPicker()) {
    const auto choice = highlighted_;
    const auto value = list->view->intValue;
    closePicker();
    value.set(choice);
    return;
  }
  const LayoutNode* node = focusedNode();
  if (node && node->view->kind == View::Kind::textField && !node->environment.disabled) {
    if (node->view->onSubmitAction) node->view->onSubmitAction();
    return;
  }
  if (node && node->view->kind == View::Kind::button) {
    press();
    return;
  }
  for (const Placed& p : focusable()) {
    if (p.node->view->kind == View::Kind::button && p.node->view->isDefaultAction) {
      if (p.node->view->action) p.node->view->action();
      return;
    }
  }
}

void HostingView::cancel() {
  if (openPicker()) {
    closePicker();
    return;
  }
  const ConfirmationDialog* d = dialog();
  if (!d) return;
  d->isPresented.set(false);
  for (const auto& action : d->actions) {
    if (action.role == ButtonRole::cancel && action.action) {
      action.action();
      break;
    }
  }
}

void HostingView::step(int delta) {
  const LayoutNode* node = focusedNode();
  if (!node || node->environment.disabled) return;
  const View& v = *node->view;
  switch (v.kind) {
    case View::Kind::picker: {
      const auto n = static_cast<std::int64_t>(v.choices.size());
      if (isPopUp(v)) {
        if (!openPicker()) {
          press();
        } else {
          highlighted_ = std::clamp<std::int64_t>(highlighted_ + delta, 0, n - 1);
        }
        return;
      }
      const auto next = v.intValue.get() + delta;
      if (next >= 0 && next < n) v.intValue.set(next);
      return;
    }
    case View::Kind::stepper: {
      // Arrow up raises the value.
      const auto next = v.intValue.get() - delta * v.step;
      if (next >= v.minimum && next <= v.maximum) v.intValue.set(next);
      return;
    }
    case View::Kind::datePicker: {
      const Date now = v.dateValue.get();
      if (v.dateComponents == DatePickerComponents::date && v.calendar) {
        if (auto d = v.calendar->addingDays(now, -delta)) v.dateValue.set(*d);
      } else {
        v.dateValue.set(now - 60.0 * delta);
      }
      return;
    }
    case View::Kind::list: {
      std::vector<std::string> tags;
      std::function<void(const View&)> walk = [&](const View& child) {
        if (!child.tagValue.empty()) tags.push_back(child.tagValue);
        if (child.kind == View::Kind::section) {
          for (const View& row : child.children) walk(row);
        }
      };
      for (const View& child : v.children) walk(child);
      if (tags.empty()) return;
      const auto current = v.selection.get();
      auto it = current ? std::find(tags.begin(), tags.end(), *current) : tags.end();
      std::ptrdiff_t index = it == tags.end()
                                 ? (delta > 0 ? -1 : static_cast<std::ptrdiff_t>(tags.size()))
                                 : it - tags.begin();
      index = std::clamp<std::ptrdiff_t>(index + delta, 0,
                                         static_cast<std::ptrdiff_t>(tags.size()) - 1);
      v.selection.set(tags[static_cast<size_t>(index)]);
      return;
    }
    default:
      return;
  }
}

void HostingView::scroll(const std::string& key, double points) {
  scrollOffsets_[key] = std::max(0.0, scrollOffset(key) + points);
  if (laidOutSize_) {
    const Size size = *laidOutSize_;
    laidOutSize_.reset();
    ensureLayout(size);
    // Keep the stored offset within what the layout allows.
    if (const LayoutNode* node = find(key)) scrollOffsets_[key] = node->scrollOffset;
  }
}

double HostingView::scrollOffset(const std::string& key) const {
  auto it = scrollOffsets_.find(key);
  return it == scrollOffsets_.end() ? 0 : it->second;
}

const ConfirmationDialog* HostingView::dialog() const { return shownDialog(tree_); }

const LayoutNode* HostingView::usable(const std::string& key, View::Kind kind) {
  if (!laidOutSize_) return nullptr;
  const LayoutNode* n = find(key);
  if (!n || n->view->kind != kind || n->environment.disabled) return nullptr;
  if (sheetRoot_.view && key.rfind(dialogPrefix, 0) != 0) return nullptr;
  return n;
}

bool HostingView::choose(const std::string& key, std::int64_t index) {
  const LayoutNode* n = usable(key, View::Kind::picker);
  if (!n || index < 0 || static_cast<size_t>(index) >= n->view->choices.size()) return false;
  if (key == openPicker_) closePicker();
  n->view->intValue.set(index);
  return true;
}

bool HostingView::setDate(const std::string& key, Date date) {
  const LayoutNode* n = usable(key, View::Kind::datePicker);
  if (!n) return false;
  n->view->dateValue.set(date);
  return true;
}

bool HostingView::selectRow(const std::string& rowKey) {
  // The row's list is the nearest list whose key begins the row's.
  std::vector<Placed> all;
  collect(root_, false, all);
  const LayoutNode* row = find(rowKey);
  if (!row || row->view->tagValue.empty()) return false;
  const LayoutNode* owner = nullptr;
  for (const Placed& p : all) {
    if (p.node->view->kind == View::Kind::list && rowKey.rfind(p.node->key + "/", 0) == 0 &&
        (!owner || p.node->key.size() > owner->key.size())) {
      owner = p.node;
    }
  }
  if (!owner || !usable(owner->key, View::Kind::list)) return false;
  owner->view->selection.set(row->view->tagValue);
  return true;
}

}  // namespace palewick::ui
