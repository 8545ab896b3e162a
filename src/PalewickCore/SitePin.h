#pragma once

// The user's manual override of one rule: follow its settings, keep it gray, or keep it in
// color. Any thread.

#include <string_view>

#include "PalewickCore/RawValue.h"

namespace palewick {

enum class SitePin { followSettings, grayThisSite, showInColor };

// "followSettings", "grayThisSite", "showInColor".
std::string_view rawValue(SitePin pin);

template <>
std::optional<SitePin> fromRawValue<SitePin>(std::string_view text);

}  // namespace palewick
