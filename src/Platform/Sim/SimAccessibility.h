#pragma once

// The simulated desktop's accessibility service: the trust of the application's copies, the
// elements of each process (its application, its windows, elements within windows), observers
// with their registrations, and the notifications that desktop actions cause. An observer's
// callbacks reach its client as run-loop tasks of that client, through the observer's source,
// and only while that source is in the client's main run loop. Part of SimDesktop; main thread.
//
// Simulator's choices where the platform leaves it open:
// - Trust is one switch for every copy. Revoking it leaves existing observers registered; they
//   hear of nothing more while trust is off unless `setDeliversWhileUntrusted(true)`.
// - Registering a notification, or reading an attribute, without trust gives apiDisabled.
// - An observer belongs to the process that had its pid when it was made: a later process with
//   the same pid tells it nothing. An observer made for a pid that no process holds never hears
//   anything.
// - A registration on the application element covers every element of the process; one on any
//   other element covers that element only.
// - Releasing an observer while its source is still in the main run loop aborts the program,
//   in every build: its callbacks would go on reaching a reference its owner has let go of.
// - From the window server: a window that opens posts AXWindowCreated; whenever an app's
//   front-most normal window changes by a window opening, being raised, restored or ordered in,
//   that window posts AXFocusedWindowChanged, then AXMainWindowChanged (a close, minimize or
//   hide posts nothing); a tab switch retitles the window and then, unless told otherwise
//   (`setTabSwitchRetitlesWebArea(false)`), the web area within it; a title change retitles the
//   window. Only live processes' windows post.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Accessibility.h"
#include "Platform/Sim/DesktopComponent.h"
#include "Platform/Sim/SimWindowServer.h"

namespace palewick {

class SimDesktop;

class SimAccessibility final : public DesktopComponent {
 public:
  // An element as notifications hand it out: the application (id 0), a window (its window
  // number) or an element within a window; its role may be absent or not a text.
  struct Element {
    std::int32_t pid = 0;
    std::uint64_t id = 0;
    std::optional<plist::Value> role;

    static Element application(std::int32_t pid);
    static Element window(std::int32_t pid, std::uint32_t number);
    // A web area within the window (what a tab switch also retitles).
    static Element webArea(std::int32_t pid, std::uint32_t number);
  };

  explicit SimAccessibility(SimDesktop& desktop);
  SimAccessibility(const SimAccessibility&) = delete;
  SimAccessibility& operator=(const SimAccessibility&) = delete;
  ~SimAccessibility() override;

  // One client's view: its observers' sources go into its main run loop.
  std::unique_ptr<Accessibility> accessibilityFor(ClientId client);

  // Trust, granted and revoked at any time.
  void setTrusted(bool trusted);
  bool isTrusted() const { return trusted_; }
  void setDeliversWhileUntrusted(bool delivers) { deliversWhileUntrusted_ = delivers; }
  void setTabSwitchRetitlesWebArea(bool retitles) { retitlesWebArea_ = retitles; }
  // How often a copy asked the system to prompt the user.
  int prompts() const { return prompts_; }

  // Faults: making an observer of this pid fails with cannotComplete; registering `name` on this
  // pid's elements fails with notificationUnsupported.
  void refuseObservers(std::int32_t pid, bool refuse = true);
  void setUnsupported(std::int32_t pid, std::string name, bool unsupported = true);

  // Tells every observer of the live process `pid` that registered `notification` on an element
  // covering `element`. Without `withRefcon` the callback gets a null reference (an injected
  // fault). Throws std::invalid_argument when no live process has that pid.
  void post(std::int32_t pid, std::string_view notification, const Element& element,
            bool withRefcon = true);

  // What the desktop's actions cause, in the platform's order.
  // A tab switch retitles the window, and with `alsoWebArea` the web area within it after it.
  void tabSwitched(std::int32_t pid, std::uint32_t window, bool alsoWebArea = false);
  // A new window: created, then focused and main.
  void windowCreated(std::int32_t pid, std::uint32_t window);
  // Another window of the app raised: focused, then main.
  void windowRaised(std::int32_t pid, std::uint32_t window);
  // A title change of a window or of any element.
  void titleChanged(const Element& element);

  // Read back: registrations of `notification` held by the live observers of `pid`, of every
  // client (one per observer and element); the live observers of `pid`; callbacks made.
  std::size_t registrations(std::int32_t pid, std::string_view notification) const;
  std::size_t observers(std::int32_t pid) const;
  std::uint64_t callbacks() const { return callbacks_; }

  // DesktopComponent
  void clientEnding(ClientId client) override;

  class Observer;

 private:
  class ClientView;
  friend class ClientView;

  bool refuses(std::int32_t pid) const { return refused_.contains(pid); }
  bool isLive(std::int32_t pid) const;
  void windowChanged(const SimWindowServer::Change& change);
  // The app's front-most normal window that is ordered in and not minimized; 0 when none.
  std::uint32_t frontWindow(std::int32_t pid) const;
  bool isUnsupported(std::int32_t pid, std::string_view name) const;
  std::vector<std::shared_ptr<Observer>> liveObservers() const;

  SimDesktop& desktop_;
  bool trusted_ = false;
  bool deliversWhileUntrusted_ = false;
  bool retitlesWebArea_ = true;
  std::map<std::int32_t, std::uint32_t> frontWindows_;
  ObserverToken windows_;
  int prompts_ = 0;
  std::set<std::int32_t> refused_;
  std::set<std::pair<std::int32_t, std::string>, std::less<>> unsupported_;
  mutable std::vector<std::weak_ptr<Observer>> observers_;
  std::uint64_t callbacks_ = 0;
};

}  // namespace palewick
