#include "PalewickApp/BrowserCatalog.h"

#include <array>

namespace palewick {

namespace {

using enum Browser::Dialect;

const std::array<Browser, 10>& table() {
  static const std::array<Browser, 10> rows{{
      {"com.google.Chrome", "Google Chrome", chromium, true},
      {"com.google.Chrome.beta", "Google Chrome Beta", chromium, false},
      {"com.google.Chrome.dev", "Google Chrome Dev", chromium, false},
      {"com.google.Chrome.canary", "Google Chrome Canary", chromium, false},
      {"org.chromium.Chromium", "Chromium", chromium, false},
      {"com.microsoft.edgemac", "Microsoft Edge", chromium, false},
      {"com.brave.Browser", "Brave", chromium, false},
      {"com.vivaldi.Vivaldi", "Vivaldi", chromium, false},
      {"com.apple.Safari", "Safari", safari, true},
      {"com.apple.SafariTechnologyPreview", "Safari Technology Preview", safari, false},
  }};
  return rows;
}

}  // namespace

std::span<const Browser> BrowserCatalog::browsers() { return table(); }

std::optional<Browser> BrowserCatalog::browser(std::string_view bundleID) {
  for (const auto& row : table()) {
    if (row.bundleID == bundleID) return row;
  }
  return std::nullopt;
}

}  // namespace palewick
