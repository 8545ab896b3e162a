#include "Platform/AppleEvents.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace palewick {

namespace {

constexpr std::int64_t int32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t int32Max = std::numeric_limits<std::int32_t>::max();

std::int32_t inInt32Range(std::int64_t value) {
  return value < int32Min || value > int32Max ? 0 : static_cast<std::int32_t>(value);
}

}  // namespace

EventDescriptor EventDescriptor::list(std::vector<std::optional<EventDescriptor>> items) {
  EventDescriptor made;
  made.kind_ = Kind::list;
  made.items_ = std::make_shared<const Items>(std::move(items));
  return made;
}

EventDescriptor EventDescriptor::integer(std::int64_t value) {
  EventDescriptor made;
  made.kind_ = Kind::integer;
  made.integer_ = value;
  return made;
}

EventDescriptor EventDescriptor::real(double value) {
  EventDescriptor made;
  made.kind_ = Kind::real;
  made.real_ = value;
  return made;
}

EventDescriptor EventDescriptor::text(std::string value) {
  EventDescriptor made;
  made.kind_ = Kind::text;
  made.text_ = std::move(value);
  return made;
}

EventDescriptor EventDescriptor::missingValue() { return EventDescriptor(); }

std::int64_t EventDescriptor::numberOfItems() const {
  return kind_ == Kind::list ? static_cast<std::int64_t>(items_->size()) : 0;
}

std::optional<EventDescriptor> EventDescriptor::descriptorAtIndex(std::int64_t oneBased) const {
  if (kind_ != Kind::list || oneBased < 1 || oneBased > numberOfItems()) return std::nullopt;
  return (*items_)[static_cast<std::size_t>(oneBased - 1)];
}

std::int32_t EventDescriptor::int32Value() const {
  switch (kind_) {
    case Kind::integer:
      return inInt32Range(integer_);
    case Kind::real: {
      if (!std::isfinite(real_)) return 0;
      const double rounded = std::nearbyint(real_);
      if (rounded < static_cast<double>(int32Min) || rounded > static_cast<double>(int32Max)) {
        return 0;
      }
      return static_cast<std::int32_t>(rounded);
    }
    case Kind::text: {
      std::string_view digits = text_;
      if (!digits.empty() && digits.front() == '+') {
        digits.remove_prefix(1);
        if (!digits.empty() && digits.front() == '-') return 0;
      }
      std::int64_t value = 0;
      const auto [end, error] =
          std::from_chars(digits.data(), digits.data() + digits.size(), value);
      if (error != std::errc() || end != digits.data() + digits.size()) return 0;
      return inInt32Range(value);
    }
    case Kind::list:
    case Kind::missingValue:
      return 0;
  }
  return 0;
}

std::optional<std::string> EventDescriptor::stringValue() const {
  if (kind_ == Kind::text) return text_;
  if (kind_ == Kind::integer) return std::to_string(integer_);
  return std::nullopt;
}

bool EventDescriptor::operator==(const EventDescriptor& other) const {
  if (kind_ != other.kind_) return false;
  switch (kind_) {
    case Kind::integer:
      return integer_ == other.integer_;
    case Kind::real:
      return real_ == other.real_;
    case Kind::text:
      return text_ == other.text_;
    case Kind::list:
      return *items_ == *other.items_;
    case Kind::missingValue:
      return true;
  }
  return false;
}

}  // namespace palewick
