#pragma once

// The delegate of the status item's menu. Every time the menu is about to open it asks the gray
// controller for a reading and builds every item anew from the controller's state: the status
// line, the line of a browser that refused control, the usage line, the items for the site of
// the front browser window and for the app used last, the color pause, the list of sites and
// apps, and the application's own items. It keeps nothing between openings: each opening
// removes the items of the one before, and every handler acts on the values of the moment the
// menu was built. Created once by the application; main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "PalewickApp/GrayController.h"
#include "PalewickApp/ProbedWindow.h"
#include "PalewickCore/SiteRule.h"
#include "Platform/PlatformServices.h"
#include "Platform/UI/Menu.h"

namespace palewick {

class StatusMenu final : public ui::MenuDelegate, public std::enable_shared_from_this<StatusMenu> {
 public:
  // The actions the application wires: the settings window on a rule (none: no selection), the
  // setup window, the statistics page, the About window.
  using OpenSettings = std::function<void(const std::optional<SiteRule>&)>;

  // The controller and the services outlive the status menu; its items' handlers hold it.
  static std::shared_ptr<StatusMenu> make(GrayController& controller, PlatformServices& services,
                                          std::function<void()> openSetup,
                                          std::function<void()> openStats,
                                          std::function<void()> openAbout,
                                          OpenSettings openSettings);

  // Before each opening of `menu`: a reading, then the menu rebuilt in place with automatic
  // enabling off.
  void menuNeedsUpdate(ui::Menu& menu) override;

  // The status line as it would read now.
  std::string statusText() const;

 private:
  struct Private {};
  struct RuleEntry;
  struct RuleEntries;

 public:
  StatusMenu(Private, GrayController& controller, PlatformServices& services,
             std::function<void()> openSetup, std::function<void()> openStats,
             std::function<void()> openAbout, OpenSettings openSettings);

 private:
  void addAppItems(ui::Menu& to);
  void addSiteItems(const ProbedWindow& window, ui::Menu& to);
  void addUsedAppItems(ui::Menu& to);
  void addRuleItems(const SiteRule& rule, ui::Menu& to);
  void addColorItems(ui::Menu& to);
  std::shared_ptr<ui::MenuItem> sitesItem();

  GrayController& controller_;
  PlatformServices& services_;
  std::function<void()> openSetup_;
  std::function<void()> openStats_;
  std::function<void()> openAbout_;
  OpenSettings openSettings_;
};

}  // namespace palewick
