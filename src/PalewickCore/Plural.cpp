#include "PalewickCore/Plural.h"

#include <array>
#include <charconv>

namespace palewick {

std::string plural(std::int64_t count, std::string_view noun) {
  std::string text;
  appendPlural(text, count, noun);
  return text;
}

void appendPlural(std::string& text, std::int64_t count, std::string_view noun) {
  std::array<char, 24> digits{};
  const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), count).ptr;
  text.append(digits.data(), end);
  text += ' ';
  text += noun;
  if (count != 1) text += 's';
}

}  // namespace palewick
