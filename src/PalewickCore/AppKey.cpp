#include "PalewickCore/AppKey.h"

#include <array>

namespace palewick {

namespace {

// Bundle identifiers are ASCII, so a byte table decides every scalar: any byte of a multi-byte
// character is outside it.
const std::array<bool, 256>& bundleIDCharacters() {
  static const std::array<bool, 256> table = [] {
    std::array<bool, 256> allowed{};
    constexpr std::string_view characters =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-._";
    for (char c : characters) allowed[static_cast<unsigned char>(c)] = true;
    return allowed;
  }();
  return table;
}

}  // namespace

std::optional<std::string> AppKey::make(std::string_view bundleID) {
  if (bundleID.empty()) return std::nullopt;
  const auto& allowed = bundleIDCharacters();
  for (char c : bundleID) {
    if (!allowed[static_cast<unsigned char>(c)]) return std::nullopt;
  }
  std::string key(prefix);
  key += bundleID;
  return key;
}

bool AppKey::isApp(std::string_view key) { return key.starts_with(prefix); }

std::optional<std::string> AppKey::bundleID(std::string_view key) {
  if (!isApp(key)) return std::nullopt;
  return std::string(key.substr(prefix.size()));
}

}  // namespace palewick
