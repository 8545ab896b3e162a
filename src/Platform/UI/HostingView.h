#pragma once

// Hosts a view tree in a window's content. The tree is built by the content's body function from
// the models it observes, anew at each redraw; a redraw runs once on the main run loop pass
// after any announcement of those models, however many came in between. What must outlive a
// redraw is kept here by element identity (see LayoutNode::key): the keyboard focus, the text
// fields being edited with their undo stacks, scroll positions, the selected text and the open
// list of a pop-up picker. Focus moves over the enabled controls only, in the order they are
// laid out; while a confirmation dialog is shown it stays on the dialog's buttons. A pop-up
// picker (the menu style) never changes its value at a key while its list is closed: Space or
// an arrow opens the list over the window, the arrows move in it, Return or Space chooses the
// highlighted choice and Escape, or the focus leaving, closes it unchanged. Owned by its window;
// main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/UI/CellGrid.h"
#include "Platform/UI/Layout.h"
#include "Platform/UI/Observable.h"
#include "Platform/UI/Pasteboard.h"
#include "Platform/UI/TextEditor.h"
#include "Platform/UI/TextRenderer.h"
#include "Platform/UI/View.h"

namespace palewick::ui {

class HostingView {
 public:
  // One element as a test or a person sees it.
  struct Element {
    std::string key;
    std::string role;  // "text", "button", "textField", "checkbox", "picker", "list", "row", ...
    std::string label;
    std::string value;
    bool enabled = true;
    bool checked = false;
    bool focused = false;
    bool selectable = false;
    Font font = Font::body;
    ForegroundStyle style = ForegroundStyle::primary;
    std::string help;
    Rect frame;  // in content points; a dialog's elements in the dialog's own points
    bool inDialog = false;
  };

  // `body` builds the tree; `mainQueue` posts the redraws.
  HostingView(std::function<View()> body, MainQueue mainQueue);
  HostingView(const HostingView&) = delete;
  HostingView& operator=(const HostingView&) = delete;

  // Redraws after every announcement of `model`, which must outlive this view.
  void observe(ObservableObject& model);
  // Where links and "open" actions send their address.
  void setOpenURL(std::function<void(const std::string&)> open) { openURL_ = std::move(open); }
  void setPasteboard(Pasteboard* pasteboard) { pasteboard_ = pasteboard; }

  // Rebuilds the tree at once.
  void redraw();
  std::int64_t redrawCount() const { return redraws_; }
  // The texts its layouts keep laid into lines for the next.
  const LineCache& lineCache() const { return lineCache_; }
  bool redrawPending() const { return *pending_; }
  const View& tree() const { return tree_; }

  // The size the content takes when offered `proposal` (a window's fitting size).
  Size fittingSize(ProposedSize proposal = {});
  const LayoutNode& layout(Size contentSize);
  CellGrid render(const WindowChrome& chrome, Size contentSize);
  std::vector<Element> elements(Size contentSize);

  // Focus, by element key; empty: none.
  const std::string& focusedKey() const { return focused_; }
  bool focus(const std::string& key);
  // The window became key: the focus goes to the first enabled control that prefers it, as
  // laid out once the redraws due have run; when none can take it the focus stays.
  void focusDefault();
  // The pop-up picker whose list is open (empty: none) and the choice highlighted in it.
  const std::string& openPickerKey() const { return openPicker_; }
  std::int64_t highlightedChoice() const { return highlighted_; }
  void focusNext();
  void focusPrevious();

  // Input to the focused element.
  void typeText(std::string_view text);
  void deleteBackward();
  void deleteForward();
  void moveLeft();
  void moveRight();
  void moveToStart();
  void moveToEnd();
  void press();          // Space: a button, link, toggle or choice
  void submit();         // Return: a text field submits, else the default action
  void cancel();         // Escape: a shown dialog's cancel action
  void step(int delta);  // arrows up (-1) and down (+1): pickers, steppers, lists, dates
  bool undo();
  bool redo();
  void cut();
  void copy();
  void paste();
  void selectAll();

  // Selects the whole text of a selectable text; false when `key` is none.
  bool selectText(const std::string& key);
  const std::string& selectedTextKey() const { return selectedText_; }
  // Scrolls the scroll view, form or list `key` by `points` (positive: down).
  void scroll(const std::string& key, double points);
  double scrollOffset(const std::string& key) const;

  // What a click on one element does: choose a picker's choice by index, set a date picker's
  // date, select a list row (by the row's key). False when the element is no such control, is
  // disabled or (a dialog being shown) lies behind the dialog.
  bool choose(const std::string& key, std::int64_t index);
  bool setDate(const std::string& key, Date date);
  bool selectRow(const std::string& rowKey);
  // The placed element of `key` in the last layout, or none.
  const LayoutNode* node(const std::string& key) { return find(key); }

  // The shown confirmation dialog, if any.
  const ConfirmationDialog* dialog() const;

 private:
  struct Placed {
    const LayoutNode* node;
    bool inDialog;
  };
  void ensureLayout(Size contentSize);
  void collect(const LayoutNode& node, bool inDialog, std::vector<Placed>& out) const;
  std::vector<Placed> focusable();
  const LayoutNode* find(const std::string& key);
  const LayoutNode* focusedNode();
  const LayoutNode* usable(const std::string& key, View::Kind kind);
  TextEditor* editor();
  void applyEdit(const std::function<void(TextEditor&)>& edit);
  void reconcile();
  void revealFocus();
  void resolveDefaultFocus();
  const LayoutNode* openPicker();
  void closePicker() { openPicker_.clear(); }
  void drawPickerList(CellGrid& grid);

  std::function<View()> body_;
  MainQueue mainQueue_;
  std::vector<Subscription> subscriptions_;
  std::shared_ptr<bool> pending_ = std::make_shared<bool>(false);
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::function<void(const std::string&)> openURL_;
  Pasteboard* pasteboard_ = nullptr;

  View tree_;
  View sheet_;  // the shown dialog as a view
  std::int64_t redraws_ = 0;
  std::optional<Size> laidOutSize_;
  LayoutNode root_;
  LayoutNode sheetRoot_;
  Rect sheetFrame_;

  std::string focused_;
  bool defaultFocusPending_ = false;
  std::string openPicker_;
  std::int64_t highlighted_ = 0;
  std::string selectedText_;
  std::map<std::string, TextEditor> editors_;
  std::map<std::string, double> scrollOffsets_;
  LineCache lineCache_;

 public:
  ~HostingView() { *alive_ = false; }
  // Where the dialog sits in the content, in points (valid after a layout).
  Rect dialogFrame() const { return sheetFrame_; }
};

}  // namespace palewick::ui
