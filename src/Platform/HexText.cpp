#include "Platform/HexText.h"

namespace palewick {

void HexText::appendByte(std::string& text, unsigned char byte) {
  constexpr char digits[] = "0123456789ABCDEF";
  text += digits[byte >> 4];
  text += digits[byte & 0x0F];
}

}  // namespace palewick
