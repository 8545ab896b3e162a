#include "Platform/UI/KeyMap.h"

#include <curses.h>
#include <gtest/gtest.h>

namespace palewick::ui {
namespace {

static_assert(KeyCode::up == KEY_UP && KeyCode::down == KEY_DOWN && KeyCode::left == KEY_LEFT &&
              KeyCode::right == KEY_RIGHT && KeyCode::home == KEY_HOME && KeyCode::end == KEY_END &&
              KeyCode::backspace == KEY_BACKSPACE && KeyCode::deleteCharacter == KEY_DC &&
              KeyCode::nextPage == KEY_NPAGE && KeyCode::previousPage == KEY_PPAGE &&
              KeyCode::enter == KEY_ENTER && KeyCode::backTab == KEY_BTAB &&
              KeyCode::f10 == KEY_F(10) && KeyCode::f9 == KEY_F(9) && KeyCode::f8 == KEY_F(8) &&
              KeyCode::f7 == KEY_F(7) && KeyCode::resize == KEY_RESIZE &&
              KeyCode::mouse == KEY_MOUSE && KeyCode::shiftLeft == KEY_SLEFT &&
              KeyCode::shiftRight == KEY_SRIGHT && KeyCode::shiftUp == KEY_SR &&
              KeyCode::shiftDown == KEY_SF);

using Verb = KeyAction::Verb;

KeyPress ch(std::uint32_t c) { return {c, false}; }
KeyPress fn(std::uint32_t c) { return {c, true}; }

struct Case {
  const char* name;
  std::vector<KeyPress> keys;
  std::vector<KeyAction> expected;
};

TEST(KeyMapTest, MapsWhatNcursesReportsToVerbs) {
  const Case cases[] = {
      {"tab", {ch('\t')}, {{Verb::focusNext, ""}}},
      {"shift tab", {fn(KEY_BTAB)}, {{Verb::focusPrevious, ""}}},
      {"return and enter",
       {ch('\n'), ch('\r'), fn(KEY_ENTER)},
       {{Verb::submit, ""}, {Verb::submit, ""}, {Verb::submit, ""}}},
      {"space presses", {ch(' ')}, {{Verb::press, ""}}},
      {"escape alone cancels", {ch(27)}, {{Verb::cancel, ""}}},
      {"F7 and F8 pace the world",
       {fn(KEY_F(7)), fn(KEY_F(8))},
       {{Verb::slower, ""}, {Verb::faster, ""}}},
      {"two escapes", {ch(27), ch(27)}, {{Verb::cancel, ""}, {Verb::cancel, ""}}},
      {"escape before a function key",
       {ch(27), fn(KEY_UP)},
       {{Verb::cancel, ""}, {Verb::stepUp, ""}}},
      {"alt is command",
       {ch(27), ch('q'), ch(27), ch(','), ch(27), ch('Z')},
       {{Verb::command, "q"}, {Verb::command, ","}, {Verb::command, "Z"}}},
      {"arrows",
       {fn(KEY_UP), fn(KEY_DOWN), fn(KEY_LEFT), fn(KEY_RIGHT)},
       {{Verb::stepUp, ""}, {Verb::stepDown, ""}, {Verb::moveLeft, ""}, {Verb::moveRight, ""}}},
      {"home end and pages",
       {fn(KEY_HOME), fn(KEY_END), fn(KEY_PPAGE), fn(KEY_NPAGE)},
       {{Verb::moveToStart, ""}, {Verb::moveToEnd, ""}, {Verb::pageUp, ""}, {Verb::pageDown, ""}}},
      {"deleting",
       {fn(KEY_BACKSPACE), ch(127), ch(8), fn(KEY_DC)},
       {{Verb::deleteBackward, ""},
        {Verb::deleteBackward, ""},
        {Verb::deleteBackward, ""},
        {Verb::deleteForward, ""}}},
      {"typed characters",
       {ch('a'), ch(0xE9), ch(0x65E5)},
       {{Verb::insertText, "a"}, {Verb::insertText, "\u00e9"}, {Verb::insertText, "\u65e5"}}},
      {"other controls mean nothing",
       {ch(1), ch(0x9B), ch(0xD800), ch(0x110000)},
       {{}, {}, {}, {}}},
      {"menu bar, status menu and resize",
       {fn(KEY_F(10)), fn(KEY_F(9)), fn(KEY_RESIZE)},
       {{Verb::openMenuBar, ""}, {Verb::openStatusMenu, ""}, {Verb::resize, ""}}},
      {"shift arrows pan the view",
       {fn(KEY_SLEFT), fn(KEY_SRIGHT), fn(KEY_SR), fn(KEY_SF)},
       {{Verb::panLeft, ""}, {Verb::panRight, ""}, {Verb::panUp, ""}, {Verb::panDown, ""}}},
      {"unknown function keys", {fn(KEY_F(1)), fn(KEY_MOUSE)}, {{}, {}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeyMap::decode(c.keys), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace palewick::ui
