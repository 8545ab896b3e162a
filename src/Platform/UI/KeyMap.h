#pragma once

// The keys of the terminal front end: what ncurses reports for a key press (a character, or a
// function-key code when it says KEY_CODE_YES) and the verb it means. Alt stands for Command:
// ncurses reports Alt-x as Escape followed by "x", which `decode` joins; Escape alone cancels.
// A pure table; any thread.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace palewick::ui {

// One report of ncurses' get_wch: `code` is the wide character, or the key code when
// `isKeyCode` (get_wch returned KEY_CODE_YES).
struct KeyPress {
  std::uint32_t code = 0;
  bool isKeyCode = false;
  bool operator==(const KeyPress&) const = default;
};

// ncurses' key codes for the keys the front end reads (the values of curses.h).
struct KeyCode {
  static constexpr std::uint32_t down = 0402, up = 0403, left = 0404, right = 0405, home = 0406,
                                 backspace = 0407, f7 = 0410 + 7, f8 = 0410 + 8, f9 = 0410 + 9,
                                 f10 = 0410 + 10, deleteCharacter = 0512, nextPage = 0522,
                                 previousPage = 0523, enter = 0527, backTab = 0541, end = 0550,
                                 resize = 0632, mouse = 0631, shiftDown = 0520, shiftUp = 0521,
                                 shiftLeft = 0611, shiftRight = 0622;
};

struct KeyAction {
  enum class Verb {
    none,
    focusNext,      // Tab
    focusPrevious,  // Shift-Tab
    press,          // Space
    submit,         // Return
    cancel,         // Escape
    moveLeft,
    moveRight,
    stepUp,    // arrow up: previous choice or row, a stepper's next value
    stepDown,  // arrow down
    moveToStart,
    moveToEnd,
    pageUp,
    pageDown,
    deleteBackward,
    deleteForward,
    insertText,      // `text` holds what was typed
    command,         // Command and `text`: a menu's key equivalent ("q", "w", ",", "z", "Z", ...)
    openMenuBar,     // F10
    openStatusMenu,  // F9: a click on the status item
    slower,          // F7: the world's time passes half as fast
    faster,          // F8: twice as fast
    resize,          // the terminal changed size
    panLeft,         // Shift-arrows: the terminal's view over larger screens moves
    panRight,
    panUp,
    panDown,
  };
  Verb verb = Verb::none;
  std::string text;
  bool operator==(const KeyAction&) const = default;
};

class KeyMap {
 public:
  // The verb of one key press, with Alt (Command) held or not.
  static KeyAction action(KeyPress key, bool alt = false);
  // The verbs of a run of key presses as read one after the other: an Escape followed by a
  // character is that character with Alt; an Escape at the end, or before another Escape or a
  // function key, is Escape.
  static std::vector<KeyAction> decode(std::span<const KeyPress> keys);
};

}  // namespace palewick::ui
