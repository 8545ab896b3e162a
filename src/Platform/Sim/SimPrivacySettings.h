#pragma once

// The simulated desktop's own privacy settings: the Privacy & Security pane of the system's
// settings, which opens when a client asks the workspace to open its address (with an anchor
// after "?", such as "Privacy_Automation"). It lists the browsers an application has asked to
// control under Automation and the application that asked for accessibility under
// Accessibility, with a switch each; turning a switch changes the permission as the person's
// switch does: the browser's automation permission (SimBrowsers) or the accessibility trust
// (SimAccessibility, whose observers then hear as it models). Every opening and switch is noted
// in the desktop's transcript. Part of SimDesktop; main thread.
//
// Simulator's choices: a browser is listed once its permission has been answered (allowed or
// denied); accessibility is listed once a copy asked to be trusted, or while it is; the pane
// stays open until closed, and opening it again only moves its anchor.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Sim/DesktopComponent.h"

namespace palewick {

class SimDesktop;

class SimPrivacySettings final : public DesktopComponent {
 public:
  static constexpr std::string_view paneAddress =
      "x-apple.systempreferences:com.apple.preference.security";
  static constexpr std::string_view title = "Privacy & Security";

  struct Switch {
    enum class Kind { automation, accessibility };
    Kind kind = Kind::automation;
    std::string bundleID;  // automation: the browser's
    std::string name;      // the browser's, or the application's that asked for accessibility
    bool on = false;
    bool operator==(const Switch&) const = default;
  };

  explicit SimPrivacySettings(SimDesktop& desktop);

  // Opens the pane when `address` is its address; false for any other address.
  bool open(std::string_view address);
  bool isOpen() const { return open_; }
  // The anchor it was last opened at ("" without one).
  const std::string& anchor() const { return anchor_; }
  void close();

  // What the pane lists now, automation first.
  std::vector<Switch> switches() const;
  // The person turns `which` on or off.
  void turn(const Switch& which, bool on);
  // Counts openings, moves of the anchor and switches turned, for whoever draws the pane.
  std::int64_t changes() const { return changes_; }

 private:
  SimDesktop& desktop_;
  bool open_ = false;
  std::string anchor_;
  std::int64_t changes_ = 0;
};

}  // namespace palewick
