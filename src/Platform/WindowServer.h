#pragma once

// The window server's read-only view of the windows of every application and of the screens
// they are shown on. Every query asks afresh; the program caches nothing. Main thread.
//
// Window descriptions are property-list values standing for the window server's dictionaries of
// numbers and texts: integer numbers are `std::int64_t`, floating ones `double`.

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "Platform/PropertyList.h"
#include "Platform/Rect.h"

namespace palewick {

// The keys of a window description that the program reads.
struct WindowInfoKey {
  static constexpr std::string_view number = "kCGWindowNumber";
  static constexpr std::string_view ownerPID = "kCGWindowOwnerPID";
  static constexpr std::string_view layer = "kCGWindowLayer";
  static constexpr std::string_view bounds = "kCGWindowBounds";
  static constexpr std::string_view alpha = "kCGWindowAlpha";
};

class WindowServer {
 public:
  // List options; they combine as bits.
  static constexpr std::uint32_t optionAll = 0;
  static constexpr std::uint32_t optionOnScreenOnly = 1;
  static constexpr std::uint32_t optionExcludeDesktopElements = 16;
  // The window a list is relative to when it is relative to none.
  static constexpr std::uint32_t nullWindow = 0;

  virtual ~WindowServer() = default;

  // A window list as the window server hands it out: a snapshot shared by whoever holds it and
  // never changed afterwards (a later change of the windows gives a new one). Null: nothing.
  using InfoList = std::shared_ptr<const plist::Array>;

  // The descriptions of the windows `option` selects, front-most first. Null when the window
  // server gives nothing. Normally every entry is a dictionary keyed by `WindowInfoKey` among
  // others, but nothing guarantees an entry's type, a key's presence or a value's type.
  virtual InfoList copyWindowInfo(std::uint32_t option, std::uint32_t relativeTo) const = 0;

  // The frames of the attached screens in window-frame coordinates (origin at the bottom-left
  // corner of the primary screen, y upwards), primary first; empty when none is attached.
  virtual std::vector<Rect> screenFrames() const = 0;
};

// The rectangle a bounds dictionary describes: numbers under "X", "Y", "Width" and "Height".
// Absent when the value is not a dictionary or one of the four is missing or not a number.
std::optional<Rect> rectFromDictionary(const plist::Value& value);

// The bounds dictionary of a rectangle, as the window server writes it: four floating numbers.
plist::Dictionary dictionaryFromRect(const Rect& rect);

}  // namespace palewick
