#include "PalewickCore/SitePin.h"

namespace palewick {

std::string_view rawValue(SitePin pin) { return rawValueIn(sitePinWords, pin); }

template <>
std::optional<SitePin> fromRawValue<SitePin>(std::string_view text) {
  return fromRawValueIn(sitePinWords, text);
}

}  // namespace palewick
