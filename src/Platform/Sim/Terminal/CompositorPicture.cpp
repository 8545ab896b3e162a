#include "Platform/Sim/Terminal/CompositorPicture.h"

#include <cmath>

#include "Platform/UI/Layout.h"

namespace palewick {

bool CompositorPicture::isGray(const SimWindowServer::Window& window, int column, int row) const {
  const Point centre{(column + 0.5) * ui::pointsPerColumn, (row + 0.5) * ui::pointsPerRow};
  for (const auto& picture : pictures_) {
    const int x = static_cast<int>(std::floor(centre.x - picture.frame.minX()));
    const int y = static_cast<int>(std::floor(centre.y - picture.frame.minY()));
    if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) continue;
    const auto at = picture.at(x, y);
    return picture.grayed[at] && picture.windows[at] == window.number;
  }
  return false;
}

}  // namespace palewick
