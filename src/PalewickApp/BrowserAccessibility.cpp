#include "PalewickApp/BrowserAccessibility.h"

namespace palewick {

namespace {

// In the order they are registered; only a title change is filtered.
constexpr std::string_view observedNotifications[] = {
    AXName::focusedWindowChanged,
    AXName::mainWindowChanged,
    AXName::windowCreated,
    AXName::titleChanged,
};

}  // namespace

BrowserAccessibility::BrowserAccessibility(Browser browser, OnChange onChange,
                                           Accessibility& accessibility)
    : browser_(std::move(browser)), onChange_(std::move(onChange)), accessibility_(accessibility) {}

BrowserAccessibility::~BrowserAccessibility() { stop(); }

void BrowserAccessibility::stop() {
  if (!observer_) return;
  accessibility_.removeSourceFromMainRunLoop(accessibility_.observerGetRunLoopSource(observer_));
  observer_.reset();
}

void BrowserAccessibility::start(std::int32_t pid) {
  stop();
  if (!accessibility_.isProcessTrusted()) return;
  AXObserverRef made;
  if (accessibility_.observerCreate(pid, &BrowserAccessibility::callback, made) !=
          AXErrorCode::success ||
      !made) {
    return;
  }
  const AXUIElementRef application = accessibility_.createApplication(pid);
  for (const std::string_view name : observedNotifications) {
    (void)accessibility_.observerAddNotification(made, application, name, this);
  }
  accessibility_.addSourceToMainRunLoop(accessibility_.observerGetRunLoopSource(made));
  observer_ = std::move(made);
}

void BrowserAccessibility::callback(const AXObserverRef&, const AXUIElementRef& element,
                                    std::string_view notification, void* refcon) {
  if (!refcon) return;
  auto& self = *static_cast<BrowserAccessibility*>(refcon);
  const std::string name(notification);
  if (name == AXName::titleChanged && !isWindow(element, self.accessibility_)) return;
  if (self.onChange_) self.onChange_(self.browser_.bundleID, name);
}

bool BrowserAccessibility::isWindow(const AXUIElementRef& element, Accessibility& accessibility) {
  std::optional<plist::Value> role;
  (void)accessibility.copyAttributeValue(element, AXName::roleAttribute, role);
  const std::string* text = role ? role->string() : nullptr;
  return text && *text == AXName::windowRole;
}

}  // namespace palewick
