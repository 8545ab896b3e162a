#pragma once

// The icons of applications by bundle identifier, for the rows of the sites-and-apps list,
// which ask again at every redraw: the workspace is asked at most once per identifier, and an
// identifier of no installed application is remembered as such. Entries are never removed or
// refreshed, so an application installed or removed later keeps its first answer. Owned by the
// settings model; main thread.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/UI/View.h"
#include "Platform/Workspace.h"

namespace palewick {

class AppIcons {
 public:
  using Icons = std::map<std::string, std::optional<ui::Image>, std::less<>>;

  // `workspace` must outlive this object.
  explicit AppIcons(const Workspace& workspace) : workspace_(workspace) {}

  // The application's icon; none when no application with this identifier is installed.
  std::optional<ui::Image> icon(std::string_view bundleID);

  // What has been asked so far; an entry without an image is a cached miss.
  const Icons& icons() const { return icons_; }

 private:
  const Workspace& workspace_;
  Icons icons_;
};

}  // namespace palewick
