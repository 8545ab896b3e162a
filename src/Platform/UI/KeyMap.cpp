#include "Platform/UI/KeyMap.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace palewick::ui {

namespace {

constexpr std::uint32_t escape = 27;

std::string utf8(std::uint32_t code) {
  std::string out;
  icu::UnicodeString(static_cast<UChar32>(code)).toUTF8String(out);
  return out;
}

}  // namespace

KeyAction KeyMap::action(KeyPress key, bool alt) {
  using Verb = KeyAction::Verb;
  if (key.isKeyCode) {
    switch (key.code) {
      case KeyCode::up:
        return {Verb::stepUp, {}};
      case KeyCode::down:
        return {Verb::stepDown, {}};
      case KeyCode::left:
        return {Verb::moveLeft, {}};
      case KeyCode::right:
        return {Verb::moveRight, {}};
      case KeyCode::home:
        return {Verb::moveToStart, {}};
      case KeyCode::end:
        return {Verb::moveToEnd, {}};
      case KeyCode::backspace:
        return {Verb::deleteBackward, {}};
      case KeyCode::deleteCharacter:
        return {Verb::deleteForward, {}};
      case KeyCode::nextPage:
        return {Verb::pageDown, {}};
      case KeyCode::previousPage:
        return {Verb::pageUp, {}};
      case KeyCode::enter:
        return {Verb::submit, {}};
      case KeyCode::backTab:
        return {Verb::focusPrevious, {}};
      case KeyCode::f10:
        return {Verb::openMenuBar, {}};
      case KeyCode::f9:
        return {Verb::openStatusMenu, {}};
      case KeyCode::f7:
        return {Verb::slower, {}};
      case KeyCode::f8:
        return {Verb::faster, {}};
      case KeyCode::resize:
        return {Verb::resize, {}};
      case KeyCode::shiftLeft:
        return {Verb::panLeft, {}};
      case KeyCode::shiftRight:
        return {Verb::panRight, {}};
      case KeyCode::shiftUp:
        return {Verb::panUp, {}};
      case KeyCode::shiftDown:
        return {Verb::panDown, {}};
      default:
        return {};
    }
  }
  switch (key.code) {
    case '\t':
      return {alt ? Verb::none : Verb::focusNext, {}};
    case '\r':
    case '\n':
      return {Verb::submit, {}};
    case escape:
      return {Verb::cancel, {}};
    case 8:
    case 127:
      return {Verb::deleteBackward, {}};
    case ' ':
      if (!alt) return {Verb::press, {}};
      break;
    default:
      break;
  }
  // Other controls and what is no character at all mean nothing.
  if (key.code > 0x10FFFF || (key.code >= 0xD800 && key.code <= 0xDFFF) ||
      u_charType(static_cast<UChar32>(key.code)) == U_CONTROL_CHAR) {
    return {};
  }
  if (alt) return {Verb::command, utf8(key.code)};
  return {Verb::insertText, utf8(key.code)};
}

std::vector<KeyAction> KeyMap::decode(std::span<const KeyPress> keys) {
  std::vector<KeyAction> out;
  for (size_t i = 0; i < keys.size(); ++i) {
    const KeyPress& key = keys[i];
    if (!key.isKeyCode && key.code == escape && i + 1 < keys.size() && !keys[i + 1].isKeyCode &&
        keys[i + 1].code != escape) {
      out.push_back(action(keys[++i], true));
      continue;
    }
    out.push_back(action(key));
  }
  return out;
}

}  // namespace palewick::ui
