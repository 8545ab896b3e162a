#pragma once

// The editing of one text field's text: an insertion point counted in grapheme clusters,
// insertion, deletion before and after it, cursor moves, and an undo stack in which a run of
// typing is one step (a deletion, a paste or a move of the insertion point ends the run).
// The hosting view keeps one per text field identity, so an edit survives redraws. Main thread.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace palewick::ui {

class TextEditor {
 public:
  // Takes the field's current text: when it differs from what this editor last wrote (the model
  // changed it), the text is taken over, the insertion point goes to its end and the undo
  // history is dropped.
  void sync(const std::string& text);

  const std::string& text() const { return text_; }
  size_t cursor() const { return cursor_; }  // in clusters

  void insert(std::string_view typed);
  void paste(std::string_view pasted);
  void deleteBackward();
  void deleteForward();
  void moveLeft();
  void moveRight();
  void moveToStart();
  void moveToEnd();
  bool undo();  // false when there is nothing to undo
  bool redo();
  bool canUndo() const { return !undo_.empty(); }
  bool canRedo() const { return !redo_.empty(); }

 private:
  struct State {
    std::string text;
    size_t cursor = 0;
  };
  // Byte offset of cluster `index`, and the number of clusters.
  size_t offset(size_t index) const;
  size_t clusterCount() const;
  void record(bool typing);
  void replace(size_t from, size_t to, std::string_view with);

  std::string text_;
  size_t cursor_ = 0;
  bool typing_ = false;
  std::vector<State> undo_;
  std::vector<State> redo_;
};

}  // namespace palewick::ui
