#include "PalewickApp/SetupWindow.h"

#include "PalewickApp/SetupView.h"

namespace palewick {

SetupWindow::SetupWindow(PlatformServices& services, ui::Application& application,
                         std::vector<SetupModel::CatalogEntry> browsers)
    : services_(services),
      application_(application),
      model_(std::make_shared<SetupModel>(services, std::move(browsers))) {}

void SetupWindow::show() {
  model_->refresh();
  if (!window_) {
    std::weak_ptr<SetupWindow> weak = weak_from_this();
    auto done = [weak] {
      const auto owner = weak.lock();
      if (owner && owner->window_) owner->window_->close();
    };
    // The content keeps the model alive as long as the window is.
    window_ = application_.makeWindow(
        [model = model_, done = std::move(done)] { return SetupView(*model, done).body(); });
    window_->contentView().observe(*model_);
    window_->setStyleMask(ui::StyleMask::titled | ui::StyleMask::closable);
    window_->setTitle("Set Up Palewick");
    window_->setReleasedWhenClosed(false);
    window_->setDelegate(weak);
    window_->center();
  }
  if (!timer_) {
    std::weak_ptr<SetupWindow> weak = weak_from_this();
    timer_ = services_.runLoop.scheduleRepeating(refreshInterval, [weak] {
      if (const auto owner = weak.lock()) owner->tick();
    });
  }
  application_.activate();
  window_->makeKeyAndOrderFront();
  window_->orderFrontRegardless();
}

void SetupWindow::tick() {
  if (window_ && window_->occlusionState().visible) model_->refresh();
}

void SetupWindow::windowWillClose() {
  if (timer_) timer_->invalidate();
  timer_.reset();
  services_.defaults.set(seenKey, plist::Value{true});
}

}  // namespace palewick
