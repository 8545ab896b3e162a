#include "PalewickOverlay/WindowList.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>
#include <unordered_set>

#include "PalewickOverlay/Geometry.h"

namespace palewick {
namespace {

constexpr std::uint32_t onScreenOption =
    WindowServer::optionOnScreenOnly | WindowServer::optionExcludeDesktopElements;
constexpr std::uint32_t allWindowsOption =
    WindowServer::optionAll | WindowServer::optionExcludeDesktopElements;

const plist::Value* lookUp(const plist::Dictionary& description, std::string_view key) {
  const auto found = description.find(key);
  return found == description.end() ? nullptr : &found->second;
}

// A number that is a whole 64-bit integer exactly; texts, truth values and floating numbers
// with a fraction or out of range are not.
std::optional<std::int64_t> integer(const plist::Dictionary& description, std::string_view key) {
  const plist::Value* value = lookUp(description, key);
  if (value == nullptr) return std::nullopt;
  if (const auto* whole = std::get_if<std::int64_t>(&value->content)) return *whole;
  if (const auto* floating = std::get_if<double>(&value->content)) {
    // 2^63 is exact as a double; every double below it in magnitude and whole fits.
    constexpr double limit = 9223372036854775808.0;
    if (std::trunc(*floating) == *floating && *floating >= -limit && *floating < limit) {
      return static_cast<std::int64_t>(*floating);
    }
  }
  return std::nullopt;
}

std::optional<std::int32_t> integer32(const plist::Dictionary& description, std::string_view key) {
  const auto whole = integer(description, key);
  if (!whole || *whole < std::numeric_limits<std::int32_t>::min() ||
      *whole > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(*whole);
}

// A floating number, or an integer a double holds exactly.
std::optional<double> floating(const plist::Dictionary& description, std::string_view key) {
  const plist::Value* value = lookUp(description, key);
  if (value == nullptr) return std::nullopt;
  if (const auto* number = std::get_if<double>(&value->content)) return *number;
  if (const auto* whole = std::get_if<std::int64_t>(&value->content)) {
    const auto converted = static_cast<double>(*whole);
    constexpr double limit = 9223372036854775808.0;
    if (converted < limit && static_cast<std::int64_t>(converted) == *whole) return converted;
  }
  return std::nullopt;
}

std::optional<Rect> bounds(const plist::Dictionary& description) {
  const plist::Value* value = lookUp(description, WindowInfoKey::bounds);
  return value == nullptr ? std::nullopt : rectFromDictionary(*value);
}

// The list `option` selects, read in place: null when the query gives nothing or any of its
// entries is not a dictionary.
WindowServer::InfoList descriptions(std::uint32_t option, const WindowServer& server) {
  WindowServer::InfoList list = server.copyWindowInfo(option, WindowServer::nullWindow);
  if (!list) return nullptr;
  for (const plist::Value& entry : *list) {
    if (entry.dictionary() == nullptr) return nullptr;
  }
  return list;
}

// Calls `visit` with each description of the list `option` selects, front-most first; with
// none when the list counts as empty.
template <typename Visit>
void forEachDescription(std::uint32_t option, const WindowServer& server, Visit visit) {
  const WindowServer::InfoList list = descriptions(option, server);
  if (!list) return;
  for (const plist::Value& entry : *list) visit(*entry.dictionary());
}

}  // namespace

std::vector<plist::Dictionary> WindowList::onScreen(const WindowServer& server) {
  std::vector<plist::Dictionary> result;
  forEachDescription(onScreenOption, server,
                     [&](const plist::Dictionary& description) { result.push_back(description); });
  return result;
}

std::vector<StackedWindow> WindowList::stack(const WindowServer& server) {
  const WindowServer::InfoList list = descriptions(onScreenOption, server);
  std::vector<StackedWindow> result;
  if (!list) return result;
  result.reserve(list->size());
  for (const plist::Value& entry : *list) {
    const plist::Dictionary& description = *entry.dictionary();
    const auto number = integer(description, WindowInfoKey::number);
    const auto ownerPID = integer32(description, WindowInfoKey::ownerPID);
    const auto layer = integer(description, WindowInfoKey::layer);
    const auto rect = bounds(description);
    if (!number || !ownerPID || !layer || !rect) continue;
    result.push_back({.number = *number,
                      .ownerPID = *ownerPID,
                      .layer = *layer,
                      .alpha = floating(description, WindowInfoKey::alpha).value_or(1.0),
                      .bounds = *rect});
  }
  return result;
}

std::vector<std::int64_t> WindowList::positions(std::span<const std::int64_t> numbers,
                                                const WindowServer& server) {
  std::vector<std::int64_t> order;
  forEachDescription(onScreenOption, server, [&](const plist::Dictionary& description) {
    if (const auto number = integer(description, WindowInfoKey::number)) order.push_back(*number);
  });
  std::vector<std::int64_t> result;
  result.reserve(numbers.size());
  for (const std::int64_t number : numbers) {
    const auto found = std::find(order.begin(), order.end(), number);
    result.push_back(found == order.end() ? -1 : found - order.begin());
  }
  return result;
}

std::vector<ForeignWindow> WindowList::windows(std::int32_t pid, const WindowServer& server) {
  return windows(pid, server, Geometry::Screens::of(server));
}

std::vector<ForeignWindow> WindowList::windows(std::int32_t pid, const WindowServer& server,
                                               const Geometry::Screens& screens) {
  auto ownedBy = [pid](const plist::Dictionary& description) {
    return integer(description, WindowInfoKey::ownerPID) == std::int64_t{pid};
  };
  std::vector<ForeignWindow> result;
  forEachDescription(onScreenOption, server, [&](const plist::Dictionary& description) {
    if (!ownedBy(description)) return;
    if (auto window = normalWindow(description, true, screens)) result.push_back(*window);
  });
  std::unordered_set<std::int64_t> visible;
  for (const ForeignWindow& window : result) visible.insert(window.number);
  forEachDescription(allWindowsOption, server, [&](const plist::Dictionary& description) {
    if (!ownedBy(description)) return;
    // The on-screen windows are listed here too; one already taken is not decoded again.
    if (const auto number = integer(description, WindowInfoKey::number);
        number && visible.contains(*number)) {
      return;
    }
    if (auto window = normalWindow(description, false, screens)) result.push_back(*window);
  });
  return result;
}

std::optional<ForeignWindow> WindowList::normalWindow(const plist::Dictionary& description,
                                                      bool isOnScreen,
                                                      const Geometry::Screens& screens) {
  if (integer(description, WindowInfoKey::layer) != std::int64_t{0}) return std::nullopt;
  const auto number = integer(description, WindowInfoKey::number);
  if (!number) return std::nullopt;
  const auto rect = bounds(description);
  if (!rect) return std::nullopt;
  return ForeignWindow{
      .number = *number, .frame = Geometry::cocoa(*rect, screens), .isOnScreen = isOnScreen};
}

}  // namespace palewick
