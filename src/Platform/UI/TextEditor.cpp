#include "Platform/UI/TextEditor.h"

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <memory>
#include <stdexcept>

namespace palewick::ui {

namespace {

// Byte offsets of the cluster boundaries of `text`, from 0 to its size.
std::vector<size_t> boundaries(const std::string& text) {
  thread_local std::unique_ptr<icu::BreakIterator> characters;
  if (!characters) {
    UErrorCode status = U_ZERO_ERROR;
    characters.reset(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !characters) throw std::runtime_error("no ICU break iterator");
  }
  UErrorCode status = U_ZERO_ERROR;
  UText* ut = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
  std::vector<size_t> out{0};
  if (U_FAILURE(status)) return {0, text.size()};
  characters->setText(ut, status);
  for (int32_t b = characters->next(); b != icu::BreakIterator::DONE; b = characters->next()) {
    out.push_back(static_cast<size_t>(b));
  }
  utext_close(ut);
  if (out.back() != text.size()) out.push_back(text.size());
  return out;
}

}  // namespace

size_t TextEditor::offset(size_t index) const {
  const auto b = boundaries(text_);
  return index < b.size() ? b[index] : text_.size();
}

size_t TextEditor::clusterCount() const { return boundaries(text_).size() - 1; }

void TextEditor::sync(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  cursor_ = clusterCount();
  typing_ = false;
  undo_.clear();
  redo_.clear();
}

void TextEditor::record(bool typing) {
  if (!(typing && typing_)) undo_.push_back({text_, cursor_});
  typing_ = typing;
  redo_.clear();
}

void TextEditor::replace(size_t from, size_t to, std::string_view with) {
  const size_t a = offset(from), b = offset(to);
  const std::string before = text_.substr(0, a) + std::string(with);
  text_ = before + text_.substr(b);
  // The insertion point follows what was put in, counted again: the new text may join clusters.
  cursor_ = boundaries(before).size() - 1;
}

void TextEditor::insert(std::string_view typed) {
  if (typed.empty()) return;
  record(true);
  replace(cursor_, cursor_, typed);
}

void TextEditor::paste(std::string_view pasted) {
  if (pasted.empty()) return;
  record(false);
  replace(cursor_, cursor_, pasted);
}

void TextEditor::deleteBackward() {
  if (cursor_ == 0) return;
  record(false);
  replace(cursor_ - 1, cursor_, "");
}

void TextEditor::deleteForward() {
  if (cursor_ >= clusterCount()) return;
  record(false);
  replace(cursor_, cursor_ + 1, "");
}

void TextEditor::moveLeft() {
  typing_ = false;
  if (cursor_ > 0) --cursor_;
}

void TextEditor::moveRight() {
  typing_ = false;
  if (cursor_ < clusterCount()) ++cursor_;
}

void TextEditor::moveToStart() {
  typing_ = false;
  cursor_ = 0;
}

void TextEditor::moveToEnd() {
  typing_ = false;
  cursor_ = clusterCount();
}

bool TextEditor::undo() {
  if (undo_.empty()) return false;
  redo_.push_back({text_, cursor_});
  text_ = undo_.back().text;
  cursor_ = undo_.back().cursor;
  undo_.pop_back();
  typing_ = false;
  return true;
}

bool TextEditor::redo() {
  if (redo_.empty()) return false;
  undo_.push_back({text_, cursor_});
  text_ = redo_.back().text;
  cursor_ = redo_.back().cursor;
  redo_.pop_back();
  typing_ = false;
  return true;
}

}  // namespace palewick::ui
