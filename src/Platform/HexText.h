#pragma once

// Hexadecimal digits in texts: the value of one digit, and a byte written as two upper-case
// digits. Pure; any thread.

#include <string>

namespace palewick {

class HexText {
 public:
  HexText() = delete;

  // The value of a hexadecimal digit of either case; -1 for any other character.
  static constexpr int digitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  static constexpr bool isDigit(char c) { return digitValue(c) >= 0; }

  // `byte` appended to `text` as two upper-case digits, the high one first.
  static void appendByte(std::string& text, unsigned char byte);
};

}  // namespace palewick
