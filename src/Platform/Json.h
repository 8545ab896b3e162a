#pragma once

// Strict reading and canonical writing of the JSON data files. Reading: a required member must
// be present and not null, an optional one reads null and missing alike as absent, every value
// must have exactly the JSON type asked for, words must be one of a given list, members nobody
// asks for are ignored. Writing: pretty-printed, keys in ascending order, integers without a
// fraction, doubles in their shortest round-trip form. Every failure is a JsonError; units
// turn it into their own error. Any thread.

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "Platform/JsonWord.h"

namespace palewick::json {

using Value = nlohmann::json;

class JsonError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One JSON document; throws JsonError when the bytes are not well-formed UTF-8 JSON.
Value parse(std::string_view bytes);

// Throws JsonError for a NaN or infinite number, or a string that is not UTF-8.
std::string write(const Value& value);

// Checks of one value's type; `what` names it in the error.
const Value& asObject(const Value& value, std::string_view what);
const Value& asArray(const Value& value, std::string_view what);
// An integral number that fits a signed 64-bit integer (5 and 5.0, not 5.5, "5" or true).
std::int64_t asInteger(const Value& value, std::string_view what);
// Any finite number, integer or not.
double asNumber(const Value& value, std::string_view what);
const std::string& asString(const Value& value, std::string_view what);
bool asBool(const Value& value, std::string_view what);

// Members of an object (which must be an object). `member` is null when the key is missing or
// its value is null.
const Value* member(const Value& object, std::string_view key);
const Value& required(const Value& object, std::string_view key);

std::int64_t requiredInteger(const Value& object, std::string_view key);
std::optional<std::int64_t> optionalInteger(const Value& object, std::string_view key);
double requiredNumber(const Value& object, std::string_view key);
std::optional<double> optionalNumber(const Value& object, std::string_view key);
std::string requiredString(const Value& object, std::string_view key);
std::optional<std::string> optionalString(const Value& object, std::string_view key);
bool requiredBool(const Value& object, std::string_view key);
std::optional<bool> optionalBool(const Value& object, std::string_view key);
const Value& requiredArray(const Value& object, std::string_view key);
const Value* optionalArray(const Value& object, std::string_view key);
const Value& requiredObject(const Value& object, std::string_view key);
const Value* optionalObject(const Value& object, std::string_view key);

// Reading and writing of words from a closed list (Platform/JsonWord.h).
template <typename T, std::size_t N>
T asWord(const Value& value, const std::array<Word<T>, N>& words, std::string_view what) {
  const std::string& text = asString(value, what);
  for (const auto& word : words) {
    if (word.text == text) return word.value;
  }
  throw JsonError("unknown " + std::string(what) + " \"" + text + "\"");
}

template <typename T, std::size_t N>
std::string_view wordText(T value, const std::array<Word<T>, N>& words) {
  for (const auto& word : words) {
    if (word.value == value) return word.text;
  }
  throw JsonError("value without a word");
}

}  // namespace palewick::json
