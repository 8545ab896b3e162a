#pragma once

// The accessibility observer of one started browser: while this program is trusted, it hears the
// browser's window notifications (focus, main window, new window, a window's title) and hands
// each on as the browser's bundle identifier and the notification's name. Owned by the browser
// monitor, one per started browser; main thread.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "PalewickApp/Browser.h"
#include "Platform/Accessibility.h"

namespace palewick {

class BrowserAccessibility {
 public:
  using OnChange = std::function<void(const std::string& bundleID, const std::string& name)>;

  // Inactive until started.
  BrowserAccessibility(Browser browser, OnChange onChange, Accessibility& accessibility);
  // The platform holds a plain pointer to the object while it observes: neither copied nor
  // moved.
  BrowserAccessibility(const BrowserAccessibility&) = delete;
  BrowserAccessibility& operator=(const BrowserAccessibility&) = delete;
  // Stops observing first.
  ~BrowserAccessibility();

  // Observes the process `pid`, after stopping any earlier observing. Without trust, or when the
  // platform makes no observer, the object stays inactive; a notification the browser cannot
  // register is passed over.
  void start(std::int32_t pid);
  // Takes the observer's source off the main run loop and lets the observer go.
  void stop();

  bool isActive() const { return static_cast<bool>(observer_); }
  const Browser& browser() const { return browser_; }

 private:
  static void callback(const AXObserverRef& observer, const AXUIElementRef& element,
                       std::string_view notification, void* refcon);
  // Whether the element's role is the text "AXWindow".
  static bool isWindow(const AXUIElementRef& element, Accessibility& accessibility);

  Browser browser_;
  OnChange onChange_;
  Accessibility& accessibility_;
  AXObserverRef observer_;
};

}  // namespace palewick
