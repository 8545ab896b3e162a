#pragma once

// A closed list of words and the values they stand for: how the data files write an
// enumeration. Apart from Json.h, so that the headers of the enumerations can hold their one
// table of texts without bringing in the JSON library. Any thread.

#include <string_view>

namespace palewick::json {

template <typename T>
struct Word {
  std::string_view text;
  T value;
};

}  // namespace palewick::json
