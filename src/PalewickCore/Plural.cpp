#include "PalewickCore/Plural.h"

namespace palewick {

std::string plural(std::int64_t count, std::string_view noun) {
  std::string text = std::to_string(count);
  text += ' ';
  text += noun;
  if (count != 1) text += 's';
  return text;
}

}  // namespace palewick
