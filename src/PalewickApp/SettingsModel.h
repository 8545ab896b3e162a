#pragma once

// The observable model behind the settings window: a copy of the rules for display, the
// selected page (kept across launches under the user default "SettingsPage"), the fields of the
// add box and of the day-off form, the add box's message, the seven-day usage summary and the
// statistics page's confirmation. It carries every action of the window that adds something,
// and `save` is the window's one write path for rules: the gray controller writes the rules
// file, puts the rules in force and reads at once. The rules in force are the controller's; the
// model's `rules` follow them through `reload()` and after each save. Every published field
// announces a change before its new value is stored. One model per process; main thread.

#include <optional>
#include <string>
#include <string_view>

#include "PalewickApp/AppIcons.h"
#include "PalewickApp/GrayController.h"
#include "PalewickApp/UsageKeeper.h"
#include "PalewickCore/RuleSet.h"
#include "PalewickCore/SiteRule.h"
#include "PalewickCore/UsageSummary.h"
#include "PalewickCore/VisitTracker.h"
#include "Platform/Date.h"
#include "Platform/PlatformServices.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Observable.h"
#include "Platform/UserDefaults.h"
#include "Platform/Uuid.h"

namespace palewick {

class SettingsModel : public ui::ObservableObject {
 public:
  // A page of the window: a listed rule's editor, the statistics, the defaults for new sites,
  // the days off.
  struct Page {
    enum class Kind { site, stats, newSites, daysOff };
    Kind kind = Kind::stats;
    Uuid id;  // of the rule, for `site`

    static Page site(const Uuid& id) { return {Kind::site, id}; }
    static Page stats() { return {Kind::stats, {}}; }
    static Page newSites() { return {Kind::newSites, {}}; }
    static Page daysOff() { return {Kind::daysOff, {}}; }

    // As stored under "SettingsPage": the rule id's upper-case text, "stats", "newSites" or
    // "daysOff". Also the value of the page's row in the sidebar list.
    std::string text() const;

    bool operator==(const Page& other) const {
      return kind == other.kind && (kind != Kind::site || id == other.id);
    }
  };

  // A last used app that can be put on the list.
  struct AppToAdd {
    std::string bundleID;
    std::string name;
    bool operator==(const AppToAdd&) const = default;
  };

  static constexpr std::string_view pageKey = "SettingsPage";
  // The web host named by the add box's placeholder and by the message for a typed text that
  // is no web address.
  static constexpr std::string_view exampleHost = "youtube.com";
  static constexpr std::string_view untitled = "Palewick Settings";

  // Made once at start-up, after the controller and before it starts; `controller`, the
  // services and the application outlive the model. Restores the page stored under
  // "SettingsPage" (and stores it back).
  SettingsModel(GrayController& controller, PlatformServices& services,
                ui::Application& application);

  // The page stored under "SettingsPage" when it still names a page of `rules`, else the first
  // listed rule's, else none.
  static std::optional<Page> restoredPage(const RuleSet& rules, const UserDefaults& defaults);

  // Published fields. Assigning `page`, also its current value, sets `showsCustomDays` back to
  // false and stores the page under "SettingsPage" (none: the key is removed).
  ui::Published<RuleSet> rules;
  ui::Published<std::optional<Page>> page;
  ui::Published<bool> showsCustomDays{*this, false};
  ui::Published<std::string> newHost{*this, ""};
  ui::Published<std::optional<std::string>> addMessage{*this, std::nullopt};
  ui::Published<std::string> dayOffName{*this, ""};
  ui::Published<Date> dayOffDate;
  ui::Published<bool> dayOffEveryYear{*this, true};
  ui::Published<UsageSummary> usageSummary;
  ui::Published<bool> showsClearConfirmation{*this, false};

  // Fixed when the model is made.
  const std::optional<GrayController::RulesProblem>& problem() const { return problem_; }
  const std::optional<UsageKeeper::Problem>& historyProblem() const { return historyProblem_; }
  AppIcons& appIcons() { return appIcons_; }
  GrayController& controller() const { return controller_; }
  // The copy's services: the pages read the clock and the user's calendar as they draw.
  PlatformServices& services() const { return services_; }

  // The controller's rules and usage summary again; a site page whose rule is gone moves to
  // the first listed rule's page, or to none.
  void reload();

  // The window's one write path: `edit` applied to the rules under the settings window's
  // policy (refused while the rules file has a problem; written first, a failed write refusing
  // the change; then in force, announced and read at once); `rules` follow.
  RulesChange save(const RulesEdit& edit);
  // The same with whole new rules: false when refused (nothing changes then).
  bool save(const RuleSet& newRules);

  // The one-line status of `rule` for the sidebar and its page's "Right now".
  std::string statusText(const SiteRule& of) const;
  // The same at `moment`, the current one (`statusMoment()`), worked out once for many rules.
  std::string statusText(const SiteRule& of, const VisitTracker::Moment& moment) const;
  VisitTracker::Moment statusMoment() const;

  // The host of the front browser window when no rule covers it yet ("www." dropped).
  std::optional<std::string> frontSiteToAdd() const;
  void addFrontSite();

  // The last used app that is no browser when no rule covers it yet.
  std::optional<AppToAdd> appToAdd() const;

  void addTypedSite();
  // The open panel, then `addApp` with the chosen bundle's identifier and display name.
  void chooseApp();
  void addApp(std::string_view bundleID, std::string_view name);
  void addTypedDayOff();

  // Empties the usage history and shows the emptied summary at once.
  void clearHistory();

  // The settings window's title for the current page.
  std::string title() const;

 private:
  void pageChanged();

  GrayController& controller_;
  PlatformServices& services_;
  ui::Application& application_;
  AppIcons appIcons_;
  std::optional<GrayController::RulesProblem> problem_;
  std::optional<UsageKeeper::Problem> historyProblem_;
};

}  // namespace palewick
