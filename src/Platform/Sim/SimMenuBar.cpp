#include "Platform/Sim/SimMenuBar.h"

#include "Platform/Sim/SimDesktop.h"

namespace palewick {

SimMenuBar SimMenuBar::of(SimDesktop& desktop) {
  SimMenuBar bar;
  if (const auto front = desktop.workspace().frontmostApplication()) {
    bar.menus.push_back(front->localizedName().value_or(""));
  }
  if (const auto* contents = desktop.find<MenuBarContents>()) contents->fillMenuBar(bar);
  return bar;
}

}  // namespace palewick
