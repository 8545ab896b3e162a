#pragma once

// A 128-bit universally unique identifier. Text form: 36 characters, upper-case hexadecimal,
// 8-4-4-4-12. A plain value; any thread.

#include <array>
#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace palewick {

class Uuid {
 public:
  using Bytes = std::array<std::uint8_t, 16>;

  constexpr Uuid() = default;
  constexpr explicit Uuid(const Bytes& bytes) : bytes_(bytes) {}

  // A random (version 4) identifier.
  static Uuid random();

  // Accepts exactly the 36-character text form, in upper- or lower-case hexadecimal.
  static std::optional<Uuid> parse(std::string_view text);

  std::string text() const;
  const Bytes& bytes() const { return bytes_; }

  constexpr auto operator<=>(const Uuid&) const = default;

 private:
  Bytes bytes_{};
};

// Where new identifiers come from: Uuid::random in the program, a fixed sequence in tests.
using UuidSource = std::function<Uuid()>;

}  // namespace palewick
