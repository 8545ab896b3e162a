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

// The values of a description under the keys read here, found in one pass over it: a
// description normally holds a dozen keys, most of them of one length and with a long prefix
// in common, and one pass comparing with the keys themselves finds them all sooner than an
// ordered search for each.
struct Fields {
  explicit Fields(const plist::Dictionary& description) {
    for (const auto& [key, value] : description) {
      if (key == WindowInfoKey::number) {
        number = &value;
      } else if (key == WindowInfoKey::ownerPID) {
        ownerPID = &value;
      } else if (key == WindowInfoKey::layer) {
        layer = &value;
      } else if (key == WindowInfoKey::bounds) {
        bounds = &value;
      } else if (key == WindowInfoKey::alpha) {
        alpha = &value;
      }
    }
  }
  const plist::Value* number = nullptr;
  const plist::Value* ownerPID = nullptr;
  const plist::Value* layer = nullptr;
  const plist::Value* bounds = nullptr;
  const plist::Value* alpha = nullptr;
};

// A number that is a whole 64-bit integer exactly; texts, truth values and floating numbers
// with a fraction or out of range are not.
std::optional<std::int64_t> integer(const plist::Value* value) {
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

std::optional<std::int32_t> integer32(const plist::Value* value) {
  const auto whole = integer(value);
  if (!whole || *whole < std::numeric_limits<std::int32_t>::min() ||
      *whole > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(*whole);
}

// A floating number, or an integer a double holds exactly.
std::optional<double> floating(const plist::Value* value) {
  if (value == nullptr) return std::nullopt;
  if (const auto* number = std::get_if<double>(&value->content)) return *number;
  if (const auto* whole = std::get_if<std::int64_t>(&value->content)) {
    const auto converted = static_cast<double>(*whole);
    constexpr double limit = 9223372036854775808.0;
    if (converted < limit && static_cast<std::int64_t>(converted) == *whole) return converted;
  }
  return std::nullopt;
}

std::optional<Rect> bounds(const plist::Value* value) {
  return value == nullptr ? std::nullopt : rectFromDictionary(*value);
}

// The owner's pid of a description. Looked for from the last key back: the owner's sorts
// near the end of a description's keys, and most descriptions are passed over on it alone.
std::optional<std::int64_t> owner(const plist::Dictionary& description) {
  for (auto entry = description.rbegin(); entry != description.rend(); ++entry) {
    if (entry->first == WindowInfoKey::ownerPID) return integer(&entry->second);
  }
  return std::nullopt;
}

// An ordinary window with a number and bounds that decode; the bounds flipped.
std::optional<ForeignWindow> normalWindow(const Fields& fields, bool isOnScreen,
                                          const Geometry::Screens& screens) {
  if (integer(fields.layer) != std::int64_t{0}) return std::nullopt;
  const auto number = integer(fields.number);
  if (!number) return std::nullopt;
  const auto rect = bounds(fields.bounds);
  if (!rect) return std::nullopt;
  return ForeignWindow{
      .number = *number, .frame = Geometry::cocoa(*rect, screens), .isOnScreen = isOnScreen};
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
    const Fields fields(*entry.dictionary());
    const auto number = integer(fields.number);
    const auto ownerPID = integer32(fields.ownerPID);
    const auto layer = integer(fields.layer);
    const auto rect = bounds(fields.bounds);
    if (!number || !ownerPID || !layer || !rect) continue;
    result.push_back({.number = *number,
                      .ownerPID = *ownerPID,
                      .layer = *layer,
                      .alpha = floating(fields.alpha).value_or(1.0),
                      .bounds = *rect});
  }
  return result;
}

std::vector<std::int64_t> WindowList::positions(std::span<const std::int64_t> numbers,
                                                const WindowServer& server) {
  std::vector<std::int64_t> order;
  forEachDescription(onScreenOption, server, [&](const plist::Dictionary& description) {
    if (const auto number = integer(Fields(description).number)) order.push_back(*number);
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
    return owner(description) == std::int64_t{pid};
  };
  std::vector<ForeignWindow> result;
  forEachDescription(onScreenOption, server, [&](const plist::Dictionary& description) {
    if (!ownedBy(description)) return;
    if (auto window = normalWindow(Fields(description), true, screens)) {
      result.push_back(*window);
    }
  });
  std::unordered_set<std::int64_t> visible;
  for (const ForeignWindow& window : result) visible.insert(window.number);
  forEachDescription(allWindowsOption, server, [&](const plist::Dictionary& description) {
    if (!ownedBy(description)) return;
    const Fields fields(description);
    // The on-screen windows are listed here too; one already taken is not decoded again.
    if (const auto number = integer(fields.number); number && visible.contains(*number)) {
      return;
    }
    if (auto window = normalWindow(fields, false, screens)) result.push_back(*window);
  });
  return result;
}

}  // namespace palewick
