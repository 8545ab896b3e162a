#include "Platform/UI/KeyDispatch.h"

#include <algorithm>

namespace palewick::ui {

namespace {

bool scrolls(const LayoutNode& node) {
  return node.view && (node.view->kind == View::Kind::scrollView ||
                       node.view->kind == View::Kind::form || node.view->kind == View::Kind::list);
}

// The innermost scrolling node on the way to `key`, or the first scrolling node.
const LayoutNode* target(const LayoutNode& node, const std::string& key, const LayoutNode* outer,
                         const LayoutNode*& first) {
  const LayoutNode* here = scrolls(node) ? &node : outer;
  if (scrolls(node) && !first) first = &node;
  if (!key.empty() && node.key == key) return here;
  for (const auto& child : node.children) {
    if (const auto* found = target(child, key, here, first)) return found;
  }
  return nullptr;
}

}  // namespace

std::optional<std::string> KeyDispatch::scrollTarget(HostingView& view, Size contentSize) {
  const LayoutNode& root = view.layout(contentSize);
  const LayoutNode* first = nullptr;
  const LayoutNode* found = target(root, view.focusedKey(), nullptr, first);
  if (!found) found = first;
  if (!found) return std::nullopt;
  return found->key;
}

bool KeyDispatch::perform(HostingView& view, Size contentSize, const KeyAction& action) {
  using Verb = KeyAction::Verb;
  switch (action.verb) {
    case Verb::focusNext:
      view.focusNext();
      return true;
    case Verb::focusPrevious:
      view.focusPrevious();
      return true;
    case Verb::press:
      view.press();
      return true;
    case Verb::submit:
      view.submit();
      return true;
    case Verb::cancel:
      view.cancel();
      return true;
    case Verb::moveLeft:
      view.moveLeft();
      return true;
    case Verb::moveRight:
      view.moveRight();
      return true;
    case Verb::stepUp:
    case Verb::stepDown: {
      const int delta = action.verb == Verb::stepUp ? -1 : 1;
      if (!view.focusedKey().empty()) {
        view.step(delta);
      } else if (const auto key = scrollTarget(view, contentSize)) {
        view.scroll(*key, delta * pointsPerRow);
      }
      return true;
    }
    case Verb::moveToStart:
      view.moveToStart();
      return true;
    case Verb::moveToEnd:
      view.moveToEnd();
      return true;
    case Verb::pageUp:
    case Verb::pageDown: {
      const auto key = scrollTarget(view, contentSize);
      if (!key) return true;
      const LayoutNode* node = view.node(*key);
      const double page =
          std::max(pointsPerRow, (node ? node->frame.height() : contentSize.height) - pointsPerRow);
      view.scroll(*key, action.verb == Verb::pageUp ? -page : page);
      return true;
    }
    case Verb::deleteBackward:
      view.deleteBackward();
      return true;
    case Verb::deleteForward:
      view.deleteForward();
      return true;
    case Verb::insertText:
      view.typeText(action.text);
      return true;
    case Verb::command:
      if (action.text == "z") {
        view.undo();
      } else if (action.text == "Z") {
        view.redo();
      } else if (action.text == "x") {
        view.cut();
      } else if (action.text == "c") {
        view.copy();
      } else if (action.text == "v") {
        view.paste();
      } else if (action.text == "a") {
        view.selectAll();
      } else {
        return false;
      }
      return true;
    default:
      return false;
  }
}

}  // namespace palewick::ui
