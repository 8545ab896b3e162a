#include "PalewickApp/SettingsWindow.h"

#include <functional>
#include <utility>

#include "PalewickApp/SettingsView.h"

namespace palewick {

SettingsWindow::SettingsWindow(GrayController& controller, PlatformServices& services,
                               ui::Application& application)
    : services_(services),
      application_(application),
      model_(std::make_shared<SettingsModel>(controller, services, application)) {
  std::weak_ptr<SettingsWindow*> weak = self_;
  controller.onRulesChange = [weak] {
    if (const auto self = weak.lock()) (*self)->model_->reload();
  };
  controller.onRead = [weak] {
    if (const auto self = weak.lock()) (*self)->refreshUsage();
  };
  activationWatch_ = application.notificationCenter().addObserver(
      ui::ApplicationNotification::didBecomeActive, [weak](const Notification&) {
        if (const auto self = weak.lock()) (*self)->refreshUsage();
      });
}

void SettingsWindow::refreshUsage() {
  model_->usageSummary = model_->controller().usageSummary();
  model_->sendChange();
}

void SettingsWindow::show(const std::optional<SiteRule>& site) {
  model_->reload();
  if (site) model_->page = SettingsModel::Page::site(site->id);
  if (!window_) {
    // The application may keep the window longer than this object and its model, which reads
    // the controller: a redraw after they have gone shows nothing.
    window_ = application_.makeWindow([weak = std::weak_ptr<SettingsModel>(model_)] {
      const auto model = weak.lock();
      return model ? SettingsView(*model).body() : ui::empty();
    });
    window_->contentView().observe(*model_);
    window_->setStyleMask(ui::StyleMask::titled | ui::StyleMask::closable |
                          ui::StyleMask::resizable);
    window_->setContentSize(contentSize);
    window_->setReleasedWhenClosed(false);
    if (window_->hasZoomButton()) window_->setZoomButtonEnabled(false);
    window_->center();
    RunLoop& runLoop = services_.runLoop;
    std::weak_ptr<SettingsWindow*> weakSelf = self_;
    std::weak_ptr<ui::Window> weakWindow = window_;
    titleWatch_ = model_->onChange(
        [&runLoop](std::function<void()> work) { runLoop.afterDelay(0, std::move(work)); },
        [weakSelf, weakWindow] {
          const auto self = weakSelf.lock();
          const auto window = weakWindow.lock();
          if (self && window) window->setTitle((*self)->model_->title());
        });
  }
  window_->setTitle(model_->title());
  application_.activate();
  window_->makeKeyAndOrderFront();
  window_->orderFrontRegardless();
}

void SettingsWindow::showStats() {
  model_->page = SettingsModel::Page::stats();
  show();
}

}  // namespace palewick
