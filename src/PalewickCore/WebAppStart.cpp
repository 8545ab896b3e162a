#include "PalewickCore/WebAppStart.h"

#include <uriparser/Uri.h>

#include <limits>

#include "PalewickCore/AddressText.h"
#include "PalewickCore/Host.h"
#include "Platform/Json.h"

namespace palewick {
namespace {

constexpr std::string_view chromiumAppInfix = ".app.";
constexpr std::string_view chromiumShortcutKey = "CrAppModeShortcutURL";
constexpr std::string_view startAddressSuffix = "starturl";

bool isStartAddressKey(std::string_view key) {
  std::string folded;
  folded.reserve(key.size());
  for (char c : key) {
    if (c == '_') continue;
    folded += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return folded.ends_with(startAddressSuffix);
}

std::string_view text(const UriTextRangeA& range) {
  if (range.first == nullptr || range.afterLast == nullptr) return {};
  return {range.first, static_cast<std::size_t>(range.afterLast - range.first)};
}

bool isWebScheme(std::string_view scheme) {
  std::string lowered(scheme);
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lowered == "https" || lowered == "http";
}

}  // namespace

bool WebAppStart::mayBeWebApp(std::string_view bundleID,
                              std::span<const std::string> chromiumBrowsers) {
  if (bundleID.starts_with(safariPrefix)) return true;
  for (const std::string& browser : chromiumBrowsers) {
    if (bundleID.starts_with(browser) &&
        bundleID.substr(browser.size()).starts_with(chromiumAppInfix)) {
      return true;
    }
  }
  return false;
}

std::optional<std::string> WebAppStart::host(const plist::Dictionary& infoPlist) {
  if (const auto shortcut = infoPlist.find(chromiumShortcutKey); shortcut != infoPlist.end()) {
    if (const std::string* address = shortcut->second.string()) return webHost(*address);
  }
  const std::optional<std::string> address = startAddress(infoPlist);
  if (!address) return std::nullopt;
  return webHost(*address);
}

std::optional<std::string> WebAppStart::startAddress(const plist::Dictionary& in) {
  // The dictionary keeps its keys in ascending byte order, the order the search needs.
  for (const auto& [key, value] : in) {
    if (const std::string* address = value.string()) {
      if (isStartAddressKey(key)) return *address;
    } else if (const plist::Dictionary* inner = value.dictionary()) {
      if (std::optional<std::string> found = startAddress(*inner)) return found;
    }
  }
  return std::nullopt;
}

std::optional<std::string> WebAppStart::host(std::string_view manifest) {
  try {
    const json::Value document = json::parse(manifest);
    json::asObject(document, "web manifest");
    const std::optional<std::string> start = json::optionalString(document, "start_url");
    if (!start) return std::nullopt;
    return webHost(*start);
  } catch (const json::JsonError&) {
    return std::nullopt;
  }
}

std::optional<std::string> WebAppStart::webHost(std::string_view address) {
  if (address.size() > std::numeric_limits<int>::max() / 4) return std::nullopt;
  const std::string encoded = AddressText::percentEncodingInvalid(address);
  UriUriA uri;
  const char* errorPosition = nullptr;
  if (uriParseSingleUriExA(&uri, encoded.data(), encoded.data() + encoded.size(), &errorPosition) !=
      URI_SUCCESS) {
    return std::nullopt;
  }
  std::optional<std::string> result;
  const std::string_view host = text(uri.hostText);
  if (isWebScheme(text(uri.scheme)) && !host.empty()) {
    if (uri.hostData.ip6 != nullptr) {
      // uriparser gives an IPv6 literal without its brackets; the normalizer wants them.
      std::string literal(1, '[');
      literal.append(host).push_back(']');
      result = Host::normalize(literal);
    } else {
      result = Host::normalize(host);
    }
  }
  uriFreeUriMembersA(&uri);
  return result;
}

}  // namespace palewick
