#pragma once

// The desktop picture of the simulated compositor: a cell of a window shows gray where the
// compositor grays the point at the cell's centre (what lies beneath a desaturating own window).
// Composites once per screen composed. Main thread.

#include <vector>

#include "Platform/Sim/SimCompositor.h"
#include "Platform/Sim/Terminal/TerminalScreen.h"

namespace palewick {

class CompositorPicture final : public DesktopPicture {
 public:
  // `compositor` outlives this picture.
  explicit CompositorPicture(const SimCompositor& compositor) : compositor_(compositor) {}

  void prepare() override { pictures_ = compositor_.composite(); }
  bool isGray(const SimWindowServer::Window& window, int column, int row) const override;

 private:
  const SimCompositor& compositor_;
  std::vector<SimCompositor::Picture> pictures_;
};

}  // namespace palewick
