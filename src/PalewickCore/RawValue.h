#pragma once

// Conversion between the rules' enumerations (count periods, pins, weekdays) and their fixed
// texts. Each enumeration's header holds its one table of texts, which the rules file reads and
// writes with too, and declares its specialization and a `rawValue` overload for the way back.
// Pure functions; any thread.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "Platform/JsonWord.h"

namespace palewick {

// The case whose text is exactly `text` (case-sensitive); absent for every other text.
template <typename Enumeration>
std::optional<Enumeration> fromRawValue(std::string_view text);

// The text of `value` in `words`; empty for a value outside the table.
template <typename Enumeration, std::size_t N>
constexpr std::string_view rawValueIn(const std::array<json::Word<Enumeration>, N>& words,
                                      Enumeration value) {
  for (const auto& word : words) {
    if (word.value == value) return word.text;
  }
  return {};
}

// The case whose text in `words` is exactly `text`.
template <typename Enumeration, std::size_t N>
constexpr std::optional<Enumeration> fromRawValueIn(
    const std::array<json::Word<Enumeration>, N>& words, std::string_view text) {
  for (const auto& word : words) {
    if (word.text == text) return word.value;
  }
  return std::nullopt;
}

}  // namespace palewick
