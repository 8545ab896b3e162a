#include "PalewickCore/SitePin.h"

namespace palewick {

std::string_view rawValue(SitePin pin) {
  switch (pin) {
    case SitePin::followSettings:
      return "followSettings";
    case SitePin::grayThisSite:
      return "grayThisSite";
    case SitePin::showInColor:
      return "showInColor";
  }
  return {};
}

template <>
std::optional<SitePin> fromRawValue<SitePin>(std::string_view text) {
  for (SitePin pin : {SitePin::followSettings, SitePin::grayThisSite, SitePin::showInColor}) {
    if (rawValue(pin) == text) return pin;
  }
  return std::nullopt;
}

}  // namespace palewick
