#include "PalewickCore/WebAppStart.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "Support/Sandbox.h"

namespace palewick {
namespace {

using palewick::testing::readFixture;
using plist::Dictionary;
using plist::Value;

constexpr auto none = std::nullopt;

Value text(std::string value) { return {std::move(value)}; }

TEST(WebAppStartTest, SafariWebAppsAndChromiumAppShimsMayBeWebApps) {
  const std::vector<std::string> chromium{"com.google.Chrome", "com.brave.Browser"};
  struct Case {
    const char* bundleID;
    bool expected;
  };
  const Case cases[] = {
      {"com.apple.Safari.WebApp.6E3D0A1C-5B4F-4C9E", true},
      {"com.apple.Safari.WebApp.", true},
      {"com.apple.Safari", false},
      {"com.apple.Safari.WebApp", false},
      {"com.apple.safari.webapp.X", false},
      {"com.google.Chrome.app.kjbdgfilnfhdoflbpgamdcdgpehopbep", true},
      {"com.brave.Browser.app.abc", true},
      {"com.google.Chrome", false},
      {"com.google.Chrome.beta", false},
      {"com.google.Chrome.beta.app.abc", false},
      {"com.google.chrome.app.abc", false},
      {"com.microsoft.edgemac.app.abc", false},
      {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WebAppStart::mayBeWebApp(c.bundleID, chromium), c.expected) << c.bundleID;
  }
  EXPECT_FALSE(WebAppStart::mayBeWebApp("com.google.Chrome.app.abc", {}));
}

TEST(WebAppStartTest, WebHostNeedsAnAbsoluteHttpOrHttpsAddress) {
  struct Case {
    const char* address;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"https://Mail.Example.COM/inbox", "mail.example.com"},
      {"HTTP://example.com", "example.com"},
      {"https://user:secret@example.com:8443/x?y#z", "example.com"},
      {"https://www.example.com./", "www.example.com"},
      {"https://b\xc3\xbc"
       "cher.example/",
       "xn--bcher-kva.example"},
      {"https://[2001:DB8::1]:8080/", "[2001:db8::1]"},
      {"http://192.168.0.1/", "192.168.0.1"},
      // Characters a path or query may not hold raw, as start addresses do hold them.
      {"https://mail.example.com/app?filter[label]=a|b#/inbox#top", "mail.example.com"},
      {"https://docs.example.com/100% done/{id}", "docs.example.com"},
      {"https://exa|mple.com/", none},
      {"file:///Users/me/index.html", none},
      {"ftp://example.com/", none},
      {"chrome-extension://abcdef/main.html", none},
      {"example.com/path", none},
      {"/", none},
      {"", none},
      {"https://", none},
      {"https:///path", none},
      {"https://exa mple.com/", none},
      {"not an address", none},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WebAppStart::webHost(c.address), c.expected) << c.address;
  }
}

TEST(WebAppStartTest, StartAddressIsTheFirstMatchingTextDepthFirstInKeyOrder) {
  struct Case {
    const char* name;
    Dictionary plist;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"StartURL", {{"StartURL", text("https://a.example/")}}, "https://a.example/"},
      {"start_url", {{"start_url", text("https://a.example/")}}, "https://a.example/"},
      {"suffix", {{"WebAppStartURL", text("x")}}, "x"},
      {"underscores anywhere", {{"Start__U_R_L", text("x")}}, "x"},
      {"hyphen stays", {{"start-url", text("x")}}, none},
      {"must end with it", {{"StartURLs", text("x")}}, none},
      {"upper case sorts first",
       {{"start_url", text("lower")}, {"StartURL", text("upper")}},
       "upper"},
      {"nested under an earlier key wins",
       {{"Manifest", {Dictionary{{"start_url", text("https://m.example/")}}}},
        {"StartURL", text("https://s.example/")}},
       "https://m.example/"},
      {"a number is passed over",
       {{"start_url", {std::int64_t{5}}}, {"zzStartURL", text("later")}},
       "later"},
      {"a dictionary under a matching key is searched",
       {{"StartURL", {Dictionary{{"Other", text("no")}, {"inner_start_url", text("deep")}}}}},
       "deep"},
      {"arrays are not searched",
       {{"Apps", {plist::Array{{Dictionary{{"StartURL", text("in array")}}}}}}},
       none},
      {"first match is final even when no address",
       {{"AStartURL", text("nope")}, {"BStartURL", text("https://b/")}},
       "nope"},
      {"nothing", {{"CFBundleName", text("Mail")}}, none},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WebAppStart::startAddress(c.plist), c.expected) << c.name;
  }
}

TEST(WebAppStartTest, ChromiumShortcutAddressDecidesWhenItIsAText) {
  struct Case {
    const char* name;
    Dictionary plist;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"shortcut",
       {{"CrAppModeShortcutURL", text("https://Docs.Example.com/")}},
       "docs.example.com"},
      {"file shortcut ends the search",
       {{"CrAppModeShortcutURL", text("file:///tmp/x.html")},
        {"StartURL", text("http://start.example/")}},
       none},
      {"shortcut of another type is skipped",
       {{"CrAppModeShortcutURL", {true}}, {"StartURL", text("http://start.example/")}},
       "start.example"},
      {"start address", {{"StartURL", text("http://start.example/")}}, "start.example"},
      {"relative start address", {{"StartURL", text("/app")}}, none},
      {"empty", {}, none},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WebAppStart::host(c.plist), c.expected) << c.name;
  }
}

TEST(WebAppStartTest, HostsOfBundleInfoFiles) {
  EXPECT_EQ(WebAppStart::host(plist::parseDictionary(readFixture("WebApps/ChromeShim-Info.plist"))),
            "mail.example.com");
  EXPECT_EQ(
      WebAppStart::host(plist::parseDictionary(readFixture("WebApps/SafariWebApp-Info.plist"))),
      "music.example.com");
}

TEST(WebAppStartTest, ManifestGivesTheHostOfItsTextStartAddress) {
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"fixture", readFixture("WebApps/app.webmanifest"), "notes.example.org"},
      {"relative fixture", readFixture("WebApps/relative-manifest.json"), none},
      {"plain", R"({"start_url": "http://Example.com/a"})", "example.com"},
      {"number", R"({"start_url": 5})", none},
      {"null", R"({"start_url": null})", none},
      {"missing", R"({"scope": "https://example.com/"})", none},
      {"nested only", R"({"app": {"start_url": "https://example.com/"}})", none},
      {"array", R"([{"start_url": "https://example.com/"}])", none},
      {"text", R"("https://example.com/")", none},
      {"trailing garbage", R"({"start_url": "https://example.com/"} x)", none},
      {"truncated", R"({"start_url": "https://exa)", none},
      {"not utf-8", "{\"start_url\": \"https://\xff.com/\"}", none},
      {"empty", "", none},
      {"nul bytes", std::string(8, '\0'), none},
      {"deep nesting", std::string(100000, '[') + std::string(100000, ']'), none},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WebAppStart::host(c.bytes), c.expected) << c.name;
  }
}

TEST(WebAppStartTest, AnyBytesGiveAHostOrNothing) {
  std::mt19937 random(5);
  const std::string seed = readFixture("WebApps/app.webmanifest");
  for (int trial = 0; trial < 3000; ++trial) {
    std::string bytes = seed;
    const int edits = 1 + trial % 8;
    for (int e = 0; e < edits && !bytes.empty(); ++e) {
      const std::size_t at = random() % bytes.size();
      switch (random() % 3) {
        case 0:
          bytes[at] = static_cast<char>(random() & 0xFF);
          break;
        case 1:
          bytes.erase(at, 1 + random() % 4);
          break;
        default:
          bytes.insert(at, 1, "{}[]\",:\\u0"[random() % 11]);
          break;
      }
    }
    const std::optional<std::string> host = WebAppStart::host(bytes);
    if (host) {
      EXPECT_FALSE(host->empty());
    }
  }
}

}  // namespace
}  // namespace palewick
