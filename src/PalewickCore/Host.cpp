#include "PalewickCore/Host.h"

#include <arpa/inet.h>
#include <unicode/brkiter.h>
#include <unicode/idna.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <memory>

#include "PalewickCore/AddressText.h"
#include "PalewickCore/LowerCase.h"
#include "PalewickCore/ParsedUri.h"
#include "PalewickCore/Whitespace.h"

namespace palewick {

namespace {

bool isAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// Printable ASCII characters are one user-perceived character each.
bool isPrintableAscii(std::string_view text) {
  for (char c : text) {
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

// The characters a registered name may hold unescaped (RFC 3986 unreserved and sub-delims).
// Holding only these, lower-case, the host reads back as itself.
bool isRegisteredName(std::string_view host) {
  constexpr std::string_view allowed = "abcdefghijklmnopqrstuvwxyz0123456789-._~!$&'()*+,;=";
  return !host.empty() && host.find_first_not_of(allowed) == std::string_view::npos;
}

// UTS #46 the way browsers apply it to a host: nontransitional, no STD3 rules, hyphen and DNS
// length checks off. Absent when the name has a disallowed character or an invalid label.
std::optional<std::string> idnaAscii(std::string_view name) {
  UErrorCode status = U_ZERO_ERROR;
  static const std::unique_ptr<icu::IDNA> idna(icu::IDNA::createUTS46Instance(
      UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_NONTRANSITIONAL_TO_UNICODE | UIDNA_CHECK_BIDI |
          UIDNA_CHECK_CONTEXTJ,
      status));
  if (!idna || U_FAILURE(status)) return std::nullopt;
  std::string ascii;
  icu::StringByteSink<std::string> sink(&ascii);
  icu::IDNAInfo info;
  status = U_ZERO_ERROR;
  idna->nameToASCII_UTF8(icu::StringPiece(name.data(), static_cast<int32_t>(name.size())), sink,
                         info, status);
  constexpr uint32_t ignored = UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN |
                               UIDNA_ERROR_HYPHEN_3_4 | UIDNA_ERROR_LABEL_TOO_LONG |
                               UIDNA_ERROR_DOMAIN_NAME_TOO_LONG;
  if (U_FAILURE(status) || (info.getErrors() & ~ignored) != 0) return std::nullopt;
  return ascii;
}

std::optional<std::string> ip6Text(const UriIp6& address) {
  char text[INET6_ADDRSTRLEN] = {};
  if (inet_ntop(AF_INET6, address.data, text, sizeof text) == nullptr) return std::nullopt;
  std::string bracketed = "[";
  bracketed.append(text);
  bracketed.push_back(']');
  return bracketed;
}

// The host of a parsed address, in the form browsers report: IPv6 literals bracketed in their
// shortest form, percent-escapes decoded, non-ASCII names in their IDNA ASCII form.
std::optional<std::string> hostOf(const UriUriA& uri) {
  const std::string_view raw = ParsedUri::text(uri.hostText);
  if (raw.empty()) return std::nullopt;
  if (uri.hostData.ip6 != nullptr) return ip6Text(*uri.hostData.ip6);
  if (uri.hostData.ipFuture.first != nullptr) return std::nullopt;
  if (uri.hostData.ip4 != nullptr) return std::string(raw);

  std::string host = ParsedUri::unescaped(raw);
  if (!isAscii(host)) {
    auto ascii = idnaAscii(host);
    if (!ascii) return std::nullopt;
    host = std::move(*ascii);
  }
  LowerCase::asciiInPlace(host);
  if (!isRegisteredName(host)) return std::nullopt;
  return host;
}

std::optional<std::string> parsedHost(const std::string& address) {
  const ParsedUri uri(address);
  if (uri.get() == nullptr) return std::nullopt;
  return hostOf(*uri.get());
}

// Which bytes a host may hold to come out of the full normalization unchanged (lower-case ASCII
// letters, digits, "-" and "."), and which the rest of such an address may hold (printable ASCII
// but the space: nothing to trim, test for blanks or convert).
struct PlainCharacters {
  std::array<bool, 256> host{};
  std::array<bool, 256> address{};

  constexpr PlainCharacters() {
    for (char c : std::string_view("abcdefghijklmnopqrstuvwxyz0123456789-.")) host[index(c)] = true;
    for (int c = 0x21; c < 0x7F; ++c) address[static_cast<std::size_t>(c)] = true;
  }
  static constexpr std::size_t index(char c) { return static_cast<unsigned char>(c); }
  bool allAddress(std::string_view text) const {
    return std::all_of(text.begin(), text.end(), [&](char c) { return address[index(c)]; });
  }
};

constexpr PlainCharacters plainCharacters;

bool isPlainHostCharacter(char c) { return plainCharacters.host[PlainCharacters::index(c)]; }

}  // namespace

std::optional<std::string_view> Host::normalizedView(std::string_view text) {
  if (text.size() > ParsedUri::longestText) return std::nullopt;
  std::size_t hostStart = 0;
  // A scheme: a lower-case letter, then lower-case letters, digits, "+", "-" and ".", up to the
  // first "://".
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') {
    std::size_t i = 1;
    while (i < text.size() && (isPlainHostCharacter(text[i]) || text[i] == '+')) ++i;
    if (text.substr(i, 3) == "://") hostStart = i + 3;
  }
  std::size_t hostEnd = hostStart;
  while (hostEnd < text.size() && isPlainHostCharacter(text[hostEnd])) ++hostEnd;
  if (hostEnd < text.size()) {
    // Only an address may go on past its host, with a path, query or fragment.
    const char next = text[hostEnd];
    if (hostStart == 0 || (next != '/' && next != '?' && next != '#')) return std::nullopt;
    if (!plainCharacters.allAddress(text.substr(hostEnd))) return std::nullopt;
  }
  std::string_view host = text.substr(hostStart, hostEnd - hostStart);
  // Full stops at the very end of the text go; one that ends the host of a longer address stays.
  if (hostEnd == text.size()) {
    while (!host.empty() && host.back() == '.') host.remove_suffix(1);
  }
  if (host.empty()) return std::nullopt;
  return host;
}

std::optional<std::string> Host::normalize(std::string_view text) {
  if (text.size() > ParsedUri::longestText) return std::nullopt;
  if (const auto plain = normalizedView(text)) return std::string(*plain);
  std::string candidate = LowerCase::full(Whitespace::trimmed(text));
  while (!candidate.empty() && candidate.back() == '.') candidate.pop_back();
  if (candidate.empty()) return std::nullopt;
  if (candidate.find(' ') != std::string::npos) return std::nullopt;
  if (candidate.find("://") == std::string::npos) candidate.insert(0, "https://");
  return parsedHost(AddressText::percentEncodingInvalid(candidate));
}

bool Host::matches(std::string_view host, std::string_view rule) {
  if (host == rule) return true;
  return host.size() > rule.size() && host.ends_with(rule) &&
         host[host.size() - rule.size() - 1] == '.';
}

std::size_t Host::characterCount(std::string_view text) {
  if (isPrintableAscii(text) || text.size() > ParsedUri::longestText) return text.size();
  const icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> characters(
      icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  if (!characters || U_FAILURE(status)) return static_cast<std::size_t>(unicode.countChar32());
  characters->setText(unicode);
  std::size_t count = 0;
  for (int32_t boundary = characters->next(); boundary != icu::BreakIterator::DONE;
       boundary = characters->next()) {
    ++count;
  }
  return count;
}

}  // namespace palewick
