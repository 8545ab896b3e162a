#include "PalewickCore/Host.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <string_view>

namespace palewick {
namespace {

struct NormalizeCase {
  const char* text;
  std::optional<std::string> expected;
};

TEST(HostTest, NormalizeTurnsTypedHostsAndAddressesIntoBareLowerCaseHosts) {
  const NormalizeCase cases[] = {
      {"  A.B.C..  ", "a.b.c"},
      {"\t\n\u00A0\u3000a.b.c\u2028\u2029\u0085\r\v\f", "a.b.c"},
      {"a.b.c:8080/path", "a.b.c"},
      {"HTTPS://A.B.C:8080/Path?Q=1#F", "a.b.c"},
      {"ftp://a.b.c/file", "a.b.c"},
      {"user:secret@a.b.c", "a.b.c"},
      {"https://user@a.b.c/", "a.b.c"},
      {"www.a.b.c", "www.a.b.c"},
      {"a.b.c./path", "a.b.c."},  // only the full stops that end the whole text go
      {"https://a.b.c.", "a.b.c"},
      {"localhost", "localhost"},
      {"127.0.0.1:3000", "127.0.0.1"},
      {"my_host.local", "my_host.local"},
      {"https://a.b.c?x=a.b.d", "a.b.c"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Host::normalize(c.text), c.expected) << c.text;
  }
}

TEST(HostTest, NormalizeFindsNoHostInTextsThatNameNone) {
  const char* const cases[] = {
      "",
      "   ",
      "...",
      " . . ",
      "a b.c",
      "a.b.c/some path",
      "file:///etc/hosts",
      "https://",
      "https://:80/",
      "a.b.c:port",
      "http://[not-an-address]/",
      "a\tb.c",
      "%",
      "a.b.c%zz",
      "https://[v1.future]/",
  };
  for (const char* text : cases) {
    EXPECT_EQ(Host::normalize(text), std::nullopt) << text;
  }
}

// What a user types must match what browsers report for the same site.
TEST(HostTest, NormalizeWritesInternationalHostsInTheirIdnaAsciiForm) {
  const NormalizeCase cases[] = {
      {"Bücher.de", "xn--bcher-kva.de"},
      {"https://BÜCHER.de/straße", "xn--bcher-kva.de"},
      {"faß.de", "xn--fa-hia.de"},  // nontransitional, as browsers do: ß stays ß
      {"пример.рф", "xn--e1afmkfd.xn--p1ai"},
      {"xn--bcher-kva.de", "xn--bcher-kva.de"},
      {"ｅｘａｍｐｌｅ.com", "example.com"},  // full-width letters map to ASCII
      {"b\xC3\xBC\xFF"
       "cher.de",
       std::nullopt},                  // invalid UTF-8
      {"a\uE000b.com", std::nullopt},  // a character IDNA disallows
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Host::normalize(c.text), c.expected) << c.text;
  }
}

TEST(HostTest, NormalizeDecodesPercentEscapesInTheHost) {
  const NormalizeCase cases[] = {
      {"https://%61.b.c/", "a.b.c"},
      {"https://%41.B.C/", "a.b.c"},
      {"https://b%C3%BCcher.de/", "xn--bcher-kva.de"},
      {"https://a.b.c/%20path", "a.b.c"},
      {"https://a%2Fb.c/", std::nullopt},
      {"https://a%20b.c/", std::nullopt},
      {"https://a%00b.c/", std::nullopt},
      {"https://a%25b.c/", std::nullopt},
      {"https://%FF.c/", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Host::normalize(c.text), c.expected) << c.text;
  }
}

// Browsers report addresses with such characters unescaped; the site is still the host.
TEST(HostTest, NormalizeFindsTheHostBeforeCharactersAnAddressMayNotHoldRaw) {
  const NormalizeCase cases[] = {
      {"https://shop.a.b.c/list?filter[color]=red", "shop.a.b.c"},
      {"https://a.b.c/search?q=x|y&f={z}", "a.b.c"},
      {"https://a.b.c/#/route#section", "a.b.c"},
      {"https://a.b.c/100%", "a.b.c"},
      {"https://a.b.c/a^b`c\\d\"e<f>", "a.b.c"},
      {"a.b.c/x\ty", "a.b.c"},
      {"A.B.C?q=[1]", "a.b.c"},
      {"https://[::1]/?a[]=1", "[::1]"},
      {"https://a{b.c/", std::nullopt},
      {"https://a.b.c|d/", std::nullopt},
      {"x/y?u=https://a.b.c/[x]", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Host::normalize(c.text), c.expected) << c.text;
  }
}

TEST(HostTest, NormalizeKeepsIpv6LiteralsBracketedInTheirShortestForm) {
  const NormalizeCase cases[] = {
      {"[::1]", "[::1]"},
      {"http://[::1]:8080/", "[::1]"},
      {"https://[2001:DB8:0:0:0:0:0:1]/", "[2001:db8::1]"},
      {"[0:0:0:0:0:0:0:1]", "[::1]"},
      {"::1", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Host::normalize(c.text), c.expected) << c.text;
  }
}

// Validation keeps a stored host only when it normalizes to itself, so every host that
// normalize gives out must read back unchanged (the one exception is a host ending in a full
// stop, which the rule set refuses to add).
TEST(HostTest, LowerCaseAsciiHostsOfAnyShapeComeOutUnchanged) {
  // Odd shapes included: empty labels, leading dots and hyphens, digits only, a punycode
  // prefix without valid punycode after it.
  for (const char* text : {"example.org", "a..b", ".a", "...a", "-a", "a-.b", "123", "1.2.3.4",
                           "0x1.2", "xn--zz", "xn--bcher-kva.de", "www.site7.example"}) {
    EXPECT_EQ(Host::normalize(text), text) << text;
  }
}

TEST(HostTest, NormalizedHostsNormalizeToThemselves) {
  const char* const texts[] = {
      "Bücher.de", "https://%41.b.c/", "[2001:DB8::1]",  "user@A.B.C:1/x",     "пример.рф",
      "127.0.0.1", "a-b_c~d.e",        "a!$&'()*+,;=.b", "ｅｘａｍｐｌｅ.com",
  };
  for (const char* text : texts) {
    const auto host = Host::normalize(text);
    ASSERT_TRUE(host) << text;
    EXPECT_EQ(Host::normalize(*host), host) << text;
  }
}

TEST(HostTest, NormalizeSurvivesArbitraryBytes) {
  std::string text;
  for (int i = 0; i < 256; ++i) text += static_cast<char>(i);
  EXPECT_EQ(Host::normalize(text), std::nullopt);
  EXPECT_EQ(Host::normalize(std::string("a\0b.c", 5)), std::nullopt);
  EXPECT_EQ(Host::normalize(std::string(100000, ' ')), std::nullopt);
  EXPECT_EQ(Host::normalize(std::string(100000, 'a')), std::string(100000, 'a'));
}

// Random texts built from the pieces addresses are made of, plus stray bytes.
TEST(HostTest, EveryHostNormalizeGivesReadsBackAsItselfUnlessItEndsInAFullStop) {
  static const char* const pieces[] = {
      "a",     "B",      "ü",      "xn--",   "-",    ".",       "..",
      ":",     "//",     "://",    "/",      "@",    "%",       "%4",
      "%41",   "%C3%BC", "[",      "]",      "::1",  "1.2.3.4", "?",
      "#",     " ",      "\t",     "_",      "~",    "!",       "'",
      "(",     "*",      ",",      ";",      "=",    "&",       "\xE3\x80\x82",
      "\xFF",  "ß",      "İ",      "\u200D", "http", "https:",  "ftp://",
      "file:", "\u00A0", "\u0301",
  };
  int checked = 0;
  std::mt19937 random(42);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    for (int count = static_cast<int>(random() % 8); count >= 0; --count)
      text += pieces[pick(random)];
    const auto host = Host::normalize(text);
    if (!host || host->ends_with('.')) continue;
    ++checked;
    EXPECT_EQ(Host::normalize(*host), host) << text;
  }
  EXPECT_GT(checked, 2000);
}

TEST(HostTest, NormalizedViewFindsOnlyHostsThatNeedNoWork) {
  const NormalizeCase cases[] = {
      {"a.b.c", "a.b.c"},
      {"a.b.c..", "a.b.c"},
      {"https://a.b.c", "a.b.c"},
      {"https://a.b.c.", "a.b.c"},
      {"https://a.b.c./x", "a.b.c."},
      {"https://www.a.b.c/x/y?q=[1]&r=%zz#f#g", "www.a.b.c"},
      {"svn+ssh://a.b.c?x", "a.b.c"},
      {"...", std::nullopt},
      {"https://", std::nullopt},
      {"https:///x", std::nullopt},
      {"A.b.c", std::nullopt},
      {" a.b.c", std::nullopt},
      {"HTTPS://a.b.c/", std::nullopt},
      {"https://a.b.c:8080/", std::nullopt},
      {"https://u@a.b.c/", std::nullopt},
      {"https://a.b.c/x y", std::nullopt},
      {"https://a.b.c/\xC3\xBC", std::nullopt},
      {"a.b.c/x", std::nullopt},
  };
  for (const auto& [text, expected] : cases) {
    const std::string_view whole(text);
    const auto view = Host::normalizedView(whole);
    EXPECT_EQ(view ? std::optional<std::string>(*view) : std::nullopt, expected) << text;
    if (view) {
      EXPECT_GE(view->data(), whole.data()) << text;
      EXPECT_LE(view->data() + view->size(), whole.data() + whole.size()) << text;
    }
  }
}

// A leading blank only sends the text through the full normalization, which must then agree
// with every answer the quick view gives.
TEST(HostTest, TheQuickViewAgreesWithTheFullNormalization) {
  static const char* const pieces[] = {
      "a",  "b1", "-", ".", "..",  "https://", "http://", "x+y://", "/",
      "//", "?",  "#", "%", "%41", "%zz",      "[",       "]",      ":",
      "@",  "A",  "~", "|", "{",   "\\",       "\"",      " ",      "\xC3\xBC",
  };
  int quick = 0;
  std::mt19937 random(7);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
  for (int round = 0; round < 50000; ++round) {
    std::string text = random() % 2 == 0 ? "https://" : "";
    for (int count = static_cast<int>(random() % 6); count >= 0; --count)
      text += pieces[pick(random)];
    if (Host::normalizedView(text)) ++quick;
    EXPECT_EQ(Host::normalize(text), Host::normalize(" " + text)) << text;
  }
  EXPECT_GT(quick, 1500);
}

TEST(HostTest, MatchesFollowsLabelBoundaries) {
  struct Case {
    const char* host;
    const char* rule;
    bool matches;
  };
  const Case cases[] = {
      {"a.b.c", "b.c", true}, {"b.c", "b.c", true}, {"ab.c", "b.c", false}, {"b.c", "a.b.c", false},
      {"x.a.b.c", "c", true}, {"b.c", "", false},   {".b.c", "b.c", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Host::matches(c.host, c.rule), c.matches) << c.host << " / " << c.rule;
  }
}

TEST(HostTest, CharacterCountCountsGraphemeClusters) {
  EXPECT_EQ(Host::characterCount("a.b.c"), 5u);
  EXPECT_EQ(Host::characterCount("bu\u0308cher"), 6u);          // u + combining diaeresis
  EXPECT_EQ(Host::characterCount("\U0001F1E9\U0001F1EA"), 1u);  // one flag
  EXPECT_EQ(Host::characterCount("\r\n"), 1u);
}

}  // namespace
}  // namespace palewick
