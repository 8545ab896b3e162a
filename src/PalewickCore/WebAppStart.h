#pragma once

// Web-app start addresses: whether a bundle identifier may belong to a web app (a Safari web
// app or a Chromium-family browser's app shim), and the web host such an app opens, taken from
// its bundle's property list or web manifest. Stateless; the app monitor's reader of other
// applications' bundles calls it on the main thread.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "Platform/PropertyList.h"

namespace palewick {

class WebAppStart {
 public:
  WebAppStart() = delete;

  static constexpr std::string_view safariPrefix = "com.apple.Safari.WebApp.";

  // True for an identifier beginning with `safariPrefix`, or with one of `chromiumBrowsers`
  // followed by ".app.". Compared exactly, case and all.
  static bool mayBeWebApp(std::string_view bundleID, std::span<const std::string> chromiumBrowsers);

  // The web host of the address under "CrAppModeShortcutURL" when that holds a text (then no
  // other key is tried), else of `startAddress`. Absent when there is none or it names no web
  // host.
  static std::optional<std::string> host(const plist::Dictionary& infoPlist);

  // The first text, depth first in ascending key order, under a key that ends with "starturl"
  // once lower-cased and rid of "_" ("StartURL", "start_url", "WebAppStartURL"). Arrays are not
  // searched. The first match is final whatever it holds.
  static std::optional<std::string> startAddress(const plist::Dictionary& in);

  // The web host of the text member "start_url" of a web manifest. Any bytes are accepted:
  // anything but a JSON object with such a member gives absent.
  static std::optional<std::string> host(std::string_view manifest);

  // The normalized host of an absolute http or https address; absent for any other text.
  static std::optional<std::string> webHost(std::string_view address);
};

}  // namespace palewick
