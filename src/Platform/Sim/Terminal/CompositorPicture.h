#pragma once

// The desktop picture of the simulated compositor: a cell of a window shows gray where the
// compositor grays the point of the cell that the window covers (what lies beneath a desaturating
// own window). Composites again only when what decides the gray has changed since the last
// screen composed: the screens, and which windows are on screen, where and in what order, and
// which of them desaturate. Main thread.

#include <vector>

#include "Platform/Sim/SimCompositor.h"
#include "Platform/Sim/Terminal/TerminalScreen.h"

namespace palewick {

class CompositorPicture final : public DesktopPicture {
 public:
  // `compositor` outlives this picture.
  explicit CompositorPicture(const SimCompositor& compositor) : compositor_(compositor) {}

  void prepare() override;
  bool isGray(const SimWindowServer::Window& window, int column, int row) const override;
  // How many times it composited.
  int composited() const { return composited_; }

 private:
  const SimCompositor& compositor_;
  std::vector<SimCompositor::Picture> pictures_;
  std::vector<double> inputs_;
  int composited_ = 0;
};

}  // namespace palewick
