#pragma once

// The user's manual override of one rule: follow its settings, keep it gray, or keep it in
// color. Any thread.

#include <array>
#include <string_view>

#include "PalewickCore/RawValue.h"

namespace palewick {

enum class SitePin { followSettings, grayThisSite, showInColor };

// The texts of the pins, as the rules file writes them.
inline constexpr std::array<json::Word<SitePin>, 3> sitePinWords = {{
    {"followSettings", SitePin::followSettings},
    {"grayThisSite", SitePin::grayThisSite},
    {"showInColor", SitePin::showInColor},
}};

// "followSettings", "grayThisSite", "showInColor".
std::string_view rawValue(SitePin pin);

template <>
std::optional<SitePin> fromRawValue<SitePin>(std::string_view text);

}  // namespace palewick
