#include "PalewickCore/Host.h"

#include <arpa/inet.h>
#include <unicode/brkiter.h>
#include <unicode/idna.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <uriparser/Uri.h>

#include <limits>
#include <memory>

#include "PalewickCore/AddressText.h"
#include "PalewickCore/Whitespace.h"

namespace palewick {

namespace {

// ICU and uriparser measure texts in 32-bit lengths.
constexpr std::size_t longestText = std::numeric_limits<int32_t>::max() / 4;

std::string lowerCased(std::string_view text) {
  icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  unicode.toLower(icu::Locale::getRoot());
  std::string result;
  unicode.toUTF8String(result);
  return result;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The parser has checked that every "%" starts a pair of hexadecimal digits.
std::string percentDecoded(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
        hexValue(text[i + 2]) >= 0) {
      result += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
      i += 2;
    } else {
      result += text[i];
    }
  }
  return result;
}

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

void lowerCaseAscii(std::string& text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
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
  if (uri.hostText.first == nullptr || uri.hostText.first == uri.hostText.afterLast) {
    return std::nullopt;
  }
  if (uri.hostData.ip6 != nullptr) return ip6Text(*uri.hostData.ip6);
  if (uri.hostData.ipFuture.first != nullptr) return std::nullopt;
  const std::string_view raw(uri.hostText.first,
                             static_cast<std::size_t>(uri.hostText.afterLast - uri.hostText.first));
  if (uri.hostData.ip4 != nullptr) return std::string(raw);

  std::string host = percentDecoded(raw);
  if (!isAscii(host)) {
    auto ascii = idnaAscii(host);
    if (!ascii) return std::nullopt;
    host = std::move(*ascii);
  }
  lowerCaseAscii(host);
  if (!isRegisteredName(host)) return std::nullopt;
  return host;
}

std::optional<std::string> parsedHost(const std::string& address) {
  UriUriA uri;
  const char* errorPosition = nullptr;
  if (uriParseSingleUriExA(&uri, address.data(), address.data() + address.size(), &errorPosition) !=
      URI_SUCCESS) {
    return std::nullopt;
  }
  std::optional<std::string> host = hostOf(uri);
  uriFreeUriMembersA(&uri);
  return host;
}

// Text made only of lower-case ASCII letters, digits, hyphens and full stops, not ending in a
// full stop, comes out of the full normalization unchanged: nothing to trim, lower-case, decode
// or convert, and the parser gives it back whole as the host. Hosts the probe and the tracker
// pass around are of this kind, so they skip the parser.
bool isPlainHost(std::string_view text) {
  if (text.empty() || text.back() == '.') return false;
  for (char c : text) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.')) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> Host::normalize(std::string_view text) {
  if (text.size() > longestText) return std::nullopt;
  if (isPlainHost(text)) return std::string(text);
  std::string candidate = lowerCased(Whitespace::trimmed(text));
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
  if (isPrintableAscii(text) || text.size() > longestText) return text.size();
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
