#include "Platform/Sim/SimProcess.h"

namespace palewick {

std::string SimProcess::label() const {
  if (description_.localizedName) return *description_.localizedName;
  if (description_.bundleIdentifier) return *description_.bundleIdentifier;
  return "pid " + std::to_string(description_.processIdentifier);
}

}  // namespace palewick
