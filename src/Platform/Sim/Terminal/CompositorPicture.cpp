#include "Platform/Sim/Terminal/CompositorPicture.h"

#include <algorithm>
#include <cmath>

#include "Platform/UI/Layout.h"

namespace palewick {

void CompositorPicture::prepare() {
  const auto& server = compositor_.server();
  std::vector<double> inputs;
  for (const Rect& screen : server.screenFrames()) {
    inputs.insert(inputs.end(), {screen.minX(), screen.minY(), screen.width(), screen.height()});
  }
  for (const auto& window : server.windows()) {
    if (!server.isOnScreen(window.number)) continue;
    const auto* own =
        compositor_.ownWindows() ? compositor_.ownWindows()->find(window.number) : nullptr;
    const Rect b = window.bounds;
    inputs.insert(inputs.end(),
                  {static_cast<double>(window.number), b.minX(), b.minY(), b.width(), b.height(),
                   window.alpha > 0 ? 1.0 : 0.0, own && own->desaturates() ? 1.0 : 0.0});
  }
  if (composited_ > 0 && inputs == inputs_) return;
  inputs_ = std::move(inputs);
  pictures_ = compositor_.composite();
  ++composited_;
}

bool CompositorPicture::isGray(const SimWindowServer::Window& window, int column, int row) const {
  // The point of the cell that the window covers: a window whose edge falls inside a cell (a top
  // edge at y = 60 in a row from 48 to 64) owns the cell's part on its side of that edge, where
  // the pixels show it, not the cell's centre beyond it.
  const Rect b = window.bounds.standardized();
  const double x0 = std::max(column * ui::pointsPerColumn, b.minX());
  const double x1 = std::min((column + 1) * ui::pointsPerColumn, b.maxX());
  const double y0 = std::max(row * ui::pointsPerRow, b.minY());
  const double y1 = std::min((row + 1) * ui::pointsPerRow, b.maxY());
  const Point at{x1 > x0 ? (x0 + x1) / 2 : (column + 0.5) * ui::pointsPerColumn,
                 y1 > y0 ? (y0 + y1) / 2 : (row + 0.5) * ui::pointsPerRow};
  for (const auto& picture : pictures_) {
    const int x = static_cast<int>(std::floor(at.x - picture.frame.minX()));
    const int y = static_cast<int>(std::floor(at.y - picture.frame.minY()));
    if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) continue;
    const auto pixel = picture.at(x, y);
    return picture.grayed[pixel] && picture.windows[pixel] == window.number;
  }
  return false;
}

}  // namespace palewick
