// Runs of key presses as the terminal delivers them, built from the fuzzer's bytes: ncurses'
// key codes (the ones the front end knows and any other in curses' range) and characters (the
// controls, Escape, text of every plane, and what is no character at all), decoded into verbs.
// Every press gives one verb, except that an Escape followed by a character gives that
// character's verb with Alt (Command) held; what a verb carries as text is the one character
// pressed, in UTF-8, never a control; a function key never types.
#include <fuzzer/FuzzedDataProvider.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Platform/UI/KeyMap.h"

namespace palewick::ui {
namespace {

constexpr std::uint32_t escape = 27;
// curses' KEY_MIN and KEY_MAX.
constexpr std::uint32_t firstKeyCode = 0401, lastKeyCode = 0777;

using K = KeyCode;
constexpr std::uint32_t knownKeyCodes[] = {K::down,
                                           K::up,
                                           K::left,
                                           K::right,
                                           K::home,
                                           K::backspace,
                                           K::f7,
                                           K::f8,
                                           K::f9,
                                           K::f10,
                                           K::deleteCharacter,
                                           K::nextPage,
                                           K::previousPage,
                                           K::enter,
                                           K::backTab,
                                           K::end,
                                           K::resize,
                                           K::mouse};

KeyPress anyPress(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange(0, 8)) {
    case 0:
      return {in.PickValueInArray(knownKeyCodes), true};
    case 1:
      return {in.ConsumeIntegralInRange(firstKeyCode, lastKeyCode), true};
    case 2:
    case 3:
      return {escape, false};
    case 4:
      return {in.ConsumeIntegralInRange<std::uint32_t>(0, 0x7F), false};
    case 5:
      return {in.ConsumeIntegralInRange<std::uint32_t>(0x80, 0xFFFF), false};
    case 6:
      return {in.ConsumeIntegralInRange<std::uint32_t>(0, 0x10FFFF), false};
    case 7:
      return {in.ConsumeIntegralInRange<std::uint32_t>(0xD800, 0xDFFF), false};
    default:
      return {in.ConsumeIntegral<std::uint32_t>(), false};
  }
}

// The one character `text` holds, or -1.
UChar32 onlyCharacter(const std::string& text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  std::int32_t at = 0;
  UChar32 c = -1;
  if (length == 0) return -1;
  U8_NEXT(bytes, at, length, c);
  return at == length ? c : -1;
}

void check(const KeyPress& key, bool alt, const KeyAction& action) {
  using Verb = KeyAction::Verb;
  if (action != KeyMap::action(key, alt)) std::abort();  // decoding is the table, press by press
  const bool types = action.verb == Verb::insertText || action.verb == Verb::command;
  if (types != !action.text.empty()) std::abort();
  if (!types) return;
  if (key.isKeyCode || (action.verb == Verb::command) != alt) std::abort();
  const UChar32 c = onlyCharacter(action.text);
  if (c < 0 || static_cast<std::uint32_t>(c) != key.code || u_charType(c) == U_CONTROL_CHAR) {
    std::abort();
  }
}

}  // namespace
}  // namespace palewick::ui

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace palewick::ui;
  FuzzedDataProvider in(data, size);
  std::vector<KeyPress> keys;
  while (in.remaining_bytes() > 0 && keys.size() < 256) keys.push_back(anyPress(in));
  const std::vector<KeyAction> actions = KeyMap::decode(keys);
  std::size_t next = 0;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (next == actions.size()) std::abort();
    const bool joined = !keys[i].isKeyCode && keys[i].code == escape && i + 1 < keys.size() &&
                        !keys[i + 1].isKeyCode && keys[i + 1].code != escape;
    if (joined) ++i;
    check(keys[i], joined, actions[next++]);
    if (!joined && !keys[i].isKeyCode && keys[i].code == escape &&
        actions[next - 1].verb != KeyAction::Verb::cancel) {
      std::abort();
    }
  }
  if (next != actions.size()) std::abort();
  return 0;
}
