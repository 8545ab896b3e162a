#include "Platform/WindowServer.h"

namespace palewick {
namespace {

// A floating number, or an integer as a double.
std::optional<double> number(const plist::Value* value) {
  if (value == nullptr) return std::nullopt;
  if (const auto* floating = std::get_if<double>(&value->content)) return *floating;
  if (const auto* integer = std::get_if<std::int64_t>(&value->content)) {
    return static_cast<double>(*integer);
  }
  return std::nullopt;
}

}  // namespace

std::optional<Rect> rectFromDictionary(const plist::Value& value) {
  const plist::Dictionary* dictionary = value.dictionary();
  if (dictionary == nullptr) return std::nullopt;
  // One pass over the dictionary, which holds the four keys and seldom more, finds them sooner
  // than an ordered search for each.
  const plist::Value* values[4] = {};
  for (const auto& [key, entry] : *dictionary) {
    if (key == std::string_view("X")) {
      values[0] = &entry;
    } else if (key == std::string_view("Y")) {
      values[1] = &entry;
    } else if (key == std::string_view("Width")) {
      values[2] = &entry;
    } else if (key == std::string_view("Height")) {
      values[3] = &entry;
    }
  }
  const auto x = number(values[0]);
  const auto y = number(values[1]);
  const auto width = number(values[2]);
  const auto height = number(values[3]);
  if (!x || !y || !width || !height) return std::nullopt;
  return Rect(*x, *y, *width, *height);
}

plist::Dictionary dictionaryFromRect(const Rect& rect) {
  return {{"X", plist::Value{rect.origin.x}},
          {"Y", plist::Value{rect.origin.y}},
          {"Width", plist::Value{rect.size.width}},
          {"Height", plist::Value{rect.size.height}}};
}

}  // namespace palewick
