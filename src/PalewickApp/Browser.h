#pragma once

// One supported browser: its bundle identifier, display name, scripting dialect and whether it
// is among the tested ones. A value; any thread. Its live process is found through the
// workspace (main thread).

#include <cstddef>
#include <string>

#include "Platform/Workspace.h"

namespace palewick {

struct Browser {
  enum class Dialect { chromium, safari };

  std::string bundleID;
  std::string name;
  Dialect dialect = Dialect::chromium;
  bool isTested = false;

  bool operator==(const Browser&) const = default;

  // The browser's live process: among the instances the workspace lists with this bundle
  // identifier that have not terminated, the one launched earliest (a missing launch date
  // counts as the latest possible; on a tie the earlier listed one). Null when none runs.
  RunningApp runningInstance(const Workspace& workspace) const;
};

}  // namespace palewick

template <>
struct std::hash<palewick::Browser> {
  std::size_t operator()(const palewick::Browser& browser) const noexcept;
};
