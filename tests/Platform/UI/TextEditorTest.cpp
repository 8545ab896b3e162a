#include "Platform/UI/TextEditor.h"

#include <gtest/gtest.h>

namespace palewick::ui {
namespace {

TEST(TextEditorTest, EditsWholeGraphemeClusters) {
  TextEditor editor;
  editor.sync("ae\u0301\U0001F468\u200D\U0001F469");  // a, e with acute, a ZWJ family
  EXPECT_EQ(editor.cursor(), 3u);
  editor.deleteBackward();
  EXPECT_EQ(editor.text(), "ae\u0301");
  editor.moveLeft();
  editor.deleteForward();
  EXPECT_EQ(editor.text(), "a");
  editor.insert("b");
  editor.moveToStart();
  editor.insert("c");
  EXPECT_EQ(editor.text(), "cab");
}

TEST(TextEditorTest, MovingTheInsertionPointEndsARunOfTyping) {
  TextEditor editor;
  editor.insert("ab");
  editor.moveLeft();
  editor.insert("c");
  EXPECT_EQ(editor.text(), "acb");
  EXPECT_TRUE(editor.undo());
  EXPECT_EQ(editor.text(), "ab");
  EXPECT_EQ(editor.cursor(), 1u);
  EXPECT_TRUE(editor.undo());
  EXPECT_EQ(editor.text(), "");
  EXPECT_TRUE(editor.redo());
  EXPECT_EQ(editor.text(), "ab");
  editor.insert("!");
  EXPECT_FALSE(editor.canRedo());  // a new edit drops what could be redone
}

}  // namespace
}  // namespace palewick::ui
