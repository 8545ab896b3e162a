// Arbitrary window lists built from the fuzzer's bytes, fed to every window-list call: entries
// of any type, keys present or not, values of any type and size, lists that are missing. No call
// may crash, and each answer must be one the window list can give: stack entries come, in
// order, from descriptions holding every value they need; positions give one index per asked
// number, in range; a process's windows are ordinary ones, the on-screen ones first, and none
// is listed twice across the two parts.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "PalewickOverlay/Geometry.h"
#include "PalewickOverlay/WindowList.h"
#include "Platform/PropertyList.h"
#include "Platform/WindowServer.h"

namespace palewick {
namespace {

constexpr std::uint32_t onScreenOption = 17;
constexpr std::uint32_t allWindowsOption = 16;

class FuzzedWindowServer final : public WindowServer {
 public:
  std::optional<plist::Array> onScreen;
  std::optional<plist::Array> all;
  std::vector<Rect> screens;

  InfoList copyWindowInfo(std::uint32_t option, std::uint32_t relativeTo) const override {
    if (relativeTo != nullWindow) std::abort();
    if (option == onScreenOption) return snapshot(onScreen);
    if (option == allWindowsOption) return snapshot(all);
    std::abort();  // the window list asks for no other list
  }
  std::vector<Rect> screenFrames() const override { return screens; }

 private:
  static InfoList snapshot(const std::optional<plist::Array>& list) {
    return list ? std::make_shared<const plist::Array>(*list) : nullptr;
  }
};

double anyDouble(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange(0, 5)) {
    case 0:
      return std::numeric_limits<double>::quiet_NaN();
    case 1:
      return std::numeric_limits<double>::infinity();
    case 2:
      return 9223372036854775808.0;  // 2^63, just beyond the 64-bit range
    case 3:
      return static_cast<double>(in.ConsumeIntegralInRange(-3, 12)) + 0.5;
    case 4:
      return static_cast<double>(in.ConsumeIntegralInRange(-3, 12));
    default:
      return in.ConsumeFloatingPoint<double>();
  }
}

// A number or something posing as one. Small integers repeat so that numbers and owners match.
plist::Value numberLike(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange(0, 6)) {
    case 0:
    case 1:
      return plist::Value{std::int64_t{in.ConsumeIntegralInRange(-2, 12)}};
    case 2:
      return plist::Value{in.ConsumeIntegral<std::int64_t>()};
    case 3:
      return plist::Value{anyDouble(in)};
    case 4:
      return plist::Value{in.ConsumeRandomLengthString(4)};
    case 5:
      return plist::Value{in.ConsumeBool()};
    default:
      return plist::Value{plist::Dictionary{}};
  }
}

plist::Value boundsLike(FuzzedDataProvider& in) {
  if (in.ConsumeIntegralInRange(0, 7) == 0) return numberLike(in);
  plist::Dictionary bounds;
  for (const char* key : {"X", "Y", "Width", "Height"}) {
    switch (in.ConsumeIntegralInRange(0, 7)) {
      case 0:
        break;  // missing
      case 1:
        bounds.emplace(key, numberLike(in));
        break;
      case 2:
        bounds.emplace(key, plist::Value{std::int64_t{in.ConsumeIntegralInRange(-50, 50)}});
        break;
      default:
        bounds.emplace(key, plist::Value{anyDouble(in)});
        break;
    }
  }
  return plist::Value{bounds};
}

plist::Value entry(FuzzedDataProvider& in) {
  if (in.ConsumeIntegralInRange(0, 15) == 0) return numberLike(in);  // not a dictionary
  plist::Dictionary description;
  const unsigned present = in.ConsumeIntegral<std::uint8_t>();
  const unsigned mistyped =
      in.ConsumeIntegralInRange(0, 3) == 0 ? in.ConsumeIntegral<std::uint8_t>() : 0U;
  auto put = [&](unsigned bit, std::string_view key, auto good) {
    if ((present & (1U << bit)) != 0) return;  // a set bit drops the key
    description.emplace(std::string(key), (mistyped & (1U << bit)) != 0 ? numberLike(in) : good());
  };
  put(0, WindowInfoKey::number,
      [&] { return plist::Value{std::int64_t{in.ConsumeIntegralInRange(0, 12)}}; });
  put(1, WindowInfoKey::ownerPID,
      [&] { return plist::Value{std::int64_t{in.ConsumeIntegralInRange(1, 3)}}; });
  put(2, WindowInfoKey::layer, [&] {
    return plist::Value{std::int64_t{in.ConsumeBool() ? 0 : in.ConsumeIntegralInRange(-30, 30)}};
  });
  put(3, WindowInfoKey::bounds, [&] { return boundsLike(in); });
  put(4, WindowInfoKey::alpha, [&] { return plist::Value{anyDouble(in)}; });
  if ((present & 0x20U) != 0) description.emplace("kCGWindowName", plist::Value{std::string("x")});
  return plist::Value{description};
}

std::optional<plist::Array> list(FuzzedDataProvider& in) {
  if (in.ConsumeIntegralInRange(0, 15) == 0) return std::nullopt;
  plist::Array result;
  const std::size_t count = in.ConsumeIntegralInRange<std::size_t>(0, 24);
  for (std::size_t i = 0; i < count && in.remaining_bytes() > 0; ++i) result.push_back(entry(in));
  return result;
}

bool valid(const std::optional<plist::Array>& entries) {
  if (!entries) return false;
  for (const plist::Value& value : *entries) {
    if (value.dictionary() == nullptr) return false;
  }
  return true;
}

const plist::Value* value(const plist::Dictionary& description, std::string_view key) {
  const auto found = description.find(key);
  return found == description.end() ? nullptr : &found->second;
}

// The value is a number equal to `expected`.
bool holds(const plist::Value* v, double expected) {
  if (v == nullptr) return false;
  if (const auto* whole = std::get_if<std::int64_t>(&v->content)) {
    return static_cast<double>(*whole) == expected;
  }
  if (const auto* floating = std::get_if<double>(&v->content)) {
    return *floating == expected || (std::isnan(*floating) && std::isnan(expected));
  }
  return false;
}

bool holds(const plist::Value* v, std::int64_t expected) {
  if (v == nullptr) return false;
  if (const auto* whole = std::get_if<std::int64_t>(&v->content)) return *whole == expected;
  return holds(v, static_cast<double>(expected));
}

// An integer number with no doubt about it.
std::optional<std::int64_t> plainInteger(const plist::Dictionary& description,
                                         std::string_view key) {
  const plist::Value* v = value(description, key);
  if (v == nullptr) return std::nullopt;
  if (const auto* whole = std::get_if<std::int64_t>(&v->content)) return *whole;
  return std::nullopt;
}

bool sameDoubles(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

bool sameRect(const Rect& a, const Rect& b) {
  return sameDoubles(a.origin.x, b.origin.x) && sameDoubles(a.origin.y, b.origin.y) &&
         sameDoubles(a.size.width, b.size.width) && sameDoubles(a.size.height, b.size.height);
}

std::optional<Rect> decodedBounds(const plist::Dictionary& description) {
  const plist::Value* v = value(description, WindowInfoKey::bounds);
  return v == nullptr ? std::nullopt : rectFromDictionary(*v);
}

bool describes(const plist::Value& entry, const StackedWindow& window) {
  const plist::Dictionary& d = *entry.dictionary();
  const auto bounds = decodedBounds(d);
  const plist::Value* alpha = value(d, WindowInfoKey::alpha);
  return holds(value(d, WindowInfoKey::number), window.number) &&
         holds(value(d, WindowInfoKey::ownerPID), std::int64_t{window.ownerPID}) &&
         holds(value(d, WindowInfoKey::layer), window.layer) && bounds &&
         sameRect(*bounds, window.bounds) && (holds(alpha, window.alpha) || window.alpha == 1.0);
}

bool describes(const plist::Value& entry, const ForeignWindow& window, std::int32_t pid,
               const WindowServer& server) {
  const plist::Dictionary& d = *entry.dictionary();
  const auto bounds = decodedBounds(d);
  return holds(value(d, WindowInfoKey::number), window.number) &&
         holds(value(d, WindowInfoKey::ownerPID), std::int64_t{pid}) &&
         holds(value(d, WindowInfoKey::layer), std::int64_t{0}) && bounds &&
         sameRect(Geometry::cocoa(*bounds, server), window.frame);
}

// Every item matches, in order, a distinct entry of the list.
template <typename Item, typename Match>
bool isSubsequence(const std::vector<Item>& items, const plist::Array& entries, Match match) {
  std::size_t next = 0;
  for (const Item& item : items) {
    while (next < entries.size() && !match(entries[next], item)) ++next;
    if (next == entries.size()) return false;
    ++next;
  }
  return true;
}

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace
}  // namespace palewick

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace palewick;
  FuzzedDataProvider in(data, size);
  FuzzedWindowServer server;
  const std::size_t screens = in.ConsumeIntegralInRange<std::size_t>(0, 2);
  for (std::size_t i = 0; i < screens; ++i) {
    server.screens.emplace_back(0, 0, in.ConsumeIntegralInRange(0, 3000),
                                in.ConsumeIntegralInRange(-10, 2000));
  }
  server.onScreen = list(in);
  server.all = list(in);
  // The list of all windows normally holds the on-screen ones too.
  if (server.onScreen && server.all && in.ConsumeBool()) {
    plist::Array both = *server.onScreen;
    both.insert(both.begin() + static_cast<std::ptrdiff_t>(
                                   in.ConsumeIntegralInRange<std::size_t>(0, both.size())),
                server.all->begin(), server.all->end());
    server.all = std::move(both);
  }
  std::vector<std::int64_t> asked;
  const std::size_t askedCount = in.ConsumeIntegralInRange<std::size_t>(0, 6);
  for (std::size_t i = 0; i < askedCount; ++i) asked.push_back(in.ConsumeIntegralInRange(-1, 13));
  const auto pid = static_cast<std::int32_t>(in.ConsumeIntegralInRange(0, 3));

  const bool onScreenValid = valid(server.onScreen);
  const bool allValid = valid(server.all);
  const std::size_t listed = onScreenValid ? server.onScreen->size() : 0;

  check(WindowList::onScreen(server).size() == listed);

  // The stack: an ordered selection of complete descriptions, and every plainly complete one.
  const std::vector<StackedWindow> stack = WindowList::stack(server);
  if (!onScreenValid) {
    check(stack.empty());
  } else {
    check(isSubsequence(stack, *server.onScreen, [](const plist::Value& e, const StackedWindow& w) {
      return describes(e, w);
    }));
    std::size_t plainlyComplete = 0;
    for (const plist::Value& e : *server.onScreen) {
      const plist::Dictionary& d = *e.dictionary();
      const auto pidValue = plainInteger(d, WindowInfoKey::ownerPID);
      if (plainInteger(d, WindowInfoKey::number) && pidValue && *pidValue >= INT32_MIN &&
          *pidValue <= INT32_MAX && plainInteger(d, WindowInfoKey::layer) && decodedBounds(d)) {
        ++plainlyComplete;
      }
    }
    check(stack.size() >= plainlyComplete);
  }

  // Positions: one per asked number, in range, the same for the same number, distinct for
  // distinct numbers, and -1 only when no entry plainly has the number.
  const std::vector<std::int64_t> positions = WindowList::positions(asked, server);
  check(positions.size() == asked.size());
  for (std::size_t i = 0; i < asked.size(); ++i) {
    check(positions[i] >= -1 && positions[i] < static_cast<std::int64_t>(listed));
    for (std::size_t j = 0; j < asked.size(); ++j) {
      if (asked[i] == asked[j]) check(positions[i] == positions[j]);
      if (asked[i] != asked[j] && positions[i] >= 0) check(positions[i] != positions[j]);
    }
    if (!onScreenValid) check(positions[i] == -1);
    if (positions[i] == -1 && onScreenValid) {
      for (const plist::Value& e : *server.onScreen) {
        check(plainInteger(*e.dictionary(), WindowInfoKey::number) != asked[i]);
      }
    }
    if (positions[i] >= 0) {
      bool somewhere = false;
      for (const plist::Value& e : *server.onScreen) {
        somewhere = somewhere || holds(value(*e.dictionary(), WindowInfoKey::number), asked[i]);
      }
      check(somewhere);
    }
  }

  // A process's windows: ordinary ones of that process, on-screen ones first, each part an
  // ordered selection of its list, and nothing off screen that is also listed on screen.
  const std::vector<ForeignWindow> windows = WindowList::windows(pid, server);
  std::vector<ForeignWindow> shown;
  std::vector<ForeignWindow> hidden;
  for (const ForeignWindow& window : windows) {
    if (window.isOnScreen) {
      check(hidden.empty());
      shown.push_back(window);
    } else {
      hidden.push_back(window);
    }
  }
  auto matcher = [&](const plist::Value& e, const ForeignWindow& w) {
    return describes(e, w, pid, server);
  };
  check(shown.empty() || (onScreenValid && isSubsequence(shown, *server.onScreen, matcher)));
  check(hidden.empty() || (allValid && isSubsequence(hidden, *server.all, matcher)));
  for (const ForeignWindow& off : hidden) {
    for (const ForeignWindow& on : shown) check(off.number != on.number);
  }
  return 0;
}
