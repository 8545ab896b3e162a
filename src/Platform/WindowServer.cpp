#include "Platform/WindowServer.h"

namespace palewick {
namespace {

std::optional<double> number(const plist::Dictionary& dictionary, std::string_view key) {
  const auto found = dictionary.find(key);
  if (found == dictionary.end()) return std::nullopt;
  if (const auto* floating = std::get_if<double>(&found->second.content)) return *floating;
  if (const auto* integer = std::get_if<std::int64_t>(&found->second.content)) {
    return static_cast<double>(*integer);
  }
  return std::nullopt;
}

}  // namespace

std::optional<Rect> rectFromDictionary(const plist::Value& value) {
  const plist::Dictionary* dictionary = value.dictionary();
  if (dictionary == nullptr) return std::nullopt;
  const auto x = number(*dictionary, "X");
  const auto y = number(*dictionary, "Y");
  const auto width = number(*dictionary, "Width");
  const auto height = number(*dictionary, "Height");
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
