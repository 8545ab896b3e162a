#include "PalewickCore/WebAppStart.h"

#include "PalewickCore/AddressText.h"
#include "PalewickCore/Host.h"
#include "PalewickCore/LowerCase.h"
#include "PalewickCore/ParsedUri.h"
#include "Platform/Json.h"

namespace palewick {
namespace {

constexpr std::string_view chromiumAppInfix = ".app.";
constexpr std::string_view chromiumShortcutKey = "CrAppModeShortcutURL";
constexpr std::string_view startAddressSuffix = "starturl";

bool isStartAddressKey(std::string_view key) {
  std::string folded = LowerCase::ascii(key);
  std::erase(folded, '_');
  return folded.ends_with(startAddressSuffix);
}

bool isWebScheme(std::string_view scheme) {
  const std::string lowered = LowerCase::ascii(scheme);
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
  if (address.size() > ParsedUri::longestText) return std::nullopt;
  const std::string encoded = AddressText::percentEncodingInvalid(address);
  const ParsedUri parsed(encoded);
  const UriUriA* uri = parsed.get();
  if (uri == nullptr) return std::nullopt;
  const std::string_view host = ParsedUri::text(uri->hostText);
  if (!isWebScheme(ParsedUri::text(uri->scheme)) || host.empty()) return std::nullopt;
  if (uri->hostData.ip6 != nullptr) {
    // uriparser gives an IPv6 literal without its brackets; the normalizer wants them.
    std::string literal(1, '[');
    literal.append(host).push_back(']');
    return Host::normalize(literal);
  }
  return Host::normalize(host);
}

}  // namespace palewick
