#include "PalewickApp/AppIcons.h"

namespace palewick {

std::optional<ui::Image> AppIcons::icon(std::string_view bundleID) {
  if (const auto found = icons_.find(bundleID); found != icons_.end()) return found->second;
  std::optional<ui::Image> image;
  if (const auto location = workspace_.urlForApplication(bundleID)) {
    image = ui::Image::appIcon(workspace_.icon(*location).name);
  }
  icons_.emplace(std::string(bundleID), image);
  return image;
}

}  // namespace palewick
