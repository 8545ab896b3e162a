#include "PalewickApp/AboutWindow.h"

#include "PalewickApp/AboutView.h"

namespace palewick {

void AboutWindow::show() {
  if (!window_) {
    window_ = application_.makeWindow([view = AboutView(bundle_)] { return view.body(); });
    window_->setStyleMask(ui::StyleMask::titled | ui::StyleMask::closable);
    window_->setTitle("About Palewick");
    window_->setReleasedWhenClosed(false);
    window_->center();
  }
  application_.activate();
  window_->makeKeyAndOrderFront();
  window_->orderFrontRegardless();
}

}  // namespace palewick
