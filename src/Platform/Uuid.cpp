#include "Platform/Uuid.h"

#include <uuid/uuid.h>

#include <array>

namespace palewick {

Uuid Uuid::random() {
  uuid_t raw;
  uuid_generate_random(raw);
  Bytes bytes;
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = raw[i];
  return Uuid(bytes);
}

std::optional<Uuid> Uuid::parse(std::string_view text) {
  // uuid_parse reads a NUL-terminated text and looks at its first 36 characters only.
  if (text.size() != 36) return std::nullopt;
  std::array<char, 37> terminated{};
  text.copy(terminated.data(), text.size());
  uuid_t raw;
  if (uuid_parse(terminated.data(), raw) != 0) return std::nullopt;
  Bytes bytes;
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = raw[i];
  return Uuid(bytes);
}

std::string Uuid::text() const {
  uuid_t raw;
  for (std::size_t i = 0; i < bytes_.size(); ++i) raw[i] = bytes_[i];
  std::array<char, 37> text{};
  uuid_unparse_upper(raw, text.data());
  return std::string(text.data(), 36);
}

}  // namespace palewick
