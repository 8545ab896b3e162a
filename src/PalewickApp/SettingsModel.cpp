#include "PalewickApp/SettingsModel.h"

#include <exception>
#include <utility>

#include "PalewickApp/AppChooser.h"
#include "PalewickCore/DayOff.h"
#include "PalewickCore/RuleError.h"
#include "PalewickCore/SiteStatus.h"
#include "PalewickCore/Whitespace.h"
#include "Platform/Bundle.h"
#include "Platform/FileManager.h"

namespace palewick {

namespace {

const SiteRule* findRule(const RuleSet& rules, const Uuid& id) {
  for (const auto& rule : rules.sites) {
    if (rule.id == id) return &rule;
  }
  return nullptr;
}

std::optional<SettingsModel::Page> firstRulePage(const RuleSet& rules) {
  if (rules.sites.empty()) return std::nullopt;
  return SettingsModel::Page::site(rules.sites.front().id);
}

}  // namespace

std::string SettingsModel::Page::text() const {
  switch (kind) {
    case Kind::site:
      return id.text();
    case Kind::stats:
      return "stats";
    case Kind::newSites:
      return "newSites";
    case Kind::daysOff:
      return "daysOff";
  }
  return {};
}

SettingsModel::SettingsModel(GrayController& controller, PlatformServices& services,
                             ui::Application& application)
    : rules(*this, controller.rules()),
      page(*this, std::nullopt, [this](const std::optional<Page>&) { pageChanged(); }),
      dayOffDate(*this, services.clock.now()),
      usageSummary(*this, controller.usageSummary()),
      controller_(controller),
      services_(services),
      application_(application),
      appIcons_(services.workspace),
      problem_(controller.rulesProblem()),
      historyProblem_(controller.usage().problem()) {
  page = restoredPage(controller.rules(), services.defaults);
}

void SettingsModel::pageChanged() {
  showsCustomDays = false;
  if (const auto& current = *page) {
    services_.defaults.set(pageKey, plist::Value{current->text()});
  } else {
    services_.defaults.remove(pageKey);
  }
}

std::optional<SettingsModel::Page> SettingsModel::restoredPage(const RuleSet& rules,
                                                               const UserDefaults& defaults) {
  if (const auto stored = defaults.stringForKey(pageKey)) {
    if (*stored == "stats") return Page::stats();
    if (*stored == "newSites") return Page::newSites();
    if (*stored == "daysOff") return Page::daysOff();
    for (const auto& rule : rules.sites) {
      if (rule.id.text() == *stored) return Page::site(rule.id);
    }
  }
  return firstRulePage(rules);
}

void SettingsModel::reload() {
  rules = controller_.rules();
  usageSummary = controller_.usageSummary();
  if (const auto& current = *page;
      current && current->kind == Page::Kind::site && !findRule(*rules, current->id)) {
    page = firstRulePage(*rules);
  }
}

RulesChange SettingsModel::save(const RulesEdit& edit) {
  RulesChange change = controller_.changeRules(edit, RulesPolicy::settings());
  if (change) rules = controller_.rules();
  return change;
}

bool SettingsModel::save(const RuleSet& newRules) {
  return static_cast<bool>(save([&](RuleSet& edited) { edited = newRules; }));
}

VisitTracker::Moment SettingsModel::statusMoment() const {
  return VisitTracker::Moment::of(services_.clock.now(), controller_.rules(),
                                  services_.calendar.current());
}

std::string SettingsModel::statusText(const SiteRule& of) const {
  return statusText(of, statusMoment());
}

std::string SettingsModel::statusText(const SiteRule& of,
                                      const VisitTracker::Moment& moment) const {
  const Date now = moment.now;
  const SiteStatus status = controller_.tracker().status(of, controller_.rules(), moment);
  const auto& until = controller_.showInColorUntil();
  if (until && now < *until &&
      (status.state == SiteStatus::State::gray || status.state == SiteStatus::State::color)) {
    return "Showing in color for now";
  }
  return status.text();
}

std::optional<std::string> SettingsModel::frontSiteToAdd() const {
  if (controller_.browsers().status().kind != BrowserMonitor::Status::Kind::running) {
    return std::nullopt;
  }
  const auto& windows = controller_.windows();
  if (windows.empty() || !windows.front().host) return std::nullopt;
  std::string host = *windows.front().host;
  if (rules->site(host)) return std::nullopt;
  if (host.starts_with("www.")) host.erase(0, 4);
  return host;
}

void SettingsModel::addFrontSite() {
  const auto host = frontSiteToAdd();
  if (!host) return;
  const auto rule = controller_.addSite(*host);
  if (!rule) return;
  rules = controller_.rules();
  page = Page::site(rule->id);
  addMessage = std::nullopt;
}

std::optional<SettingsModel::AppToAdd> SettingsModel::appToAdd() const {
  AppMonitor& apps = controller_.apps();
  const RunningApp& app = apps.lastUsedNonBrowser();
  if (!app) return std::nullopt;
  const auto id = app->bundleIdentifier();
  if (!id) return std::nullopt;
  if (const auto key = apps.key(*app); key && apps.rules().site(*key)) return std::nullopt;
  return AppToAdd{*id, app->localizedName().value_or(*id)};
}

void SettingsModel::addTypedSite() {
  std::optional<SiteRule> added;
  const RulesChange change = save([&](RuleSet& edited) { added = edited.addSite(*newHost); });
  if (change.outcome == RulesChange::Outcome::refused) {
    addMessage = change.error && change.error->kind() == RuleError::Kind::duplicateHost
                     ? "That site is already on your list."
                     : "Type a web address such as " + std::string(exampleHost) + ".";
    return;
  }
  if (!change) {
    addMessage = "Could not save.";
    return;
  }
  page = Page::site(added->id);
  newHost = "";
  addMessage = std::nullopt;
}

void SettingsModel::chooseApp() {
  const auto url = AppChooser::chooseApp(application_);
  if (!url) return;
  const auto bundle = Bundle::make(services_.files, *url);
  const auto id = bundle ? bundle->bundleIdentifier() : std::nullopt;
  if (!id) {
    addMessage = "That app can't be added.";
    return;
  }
  addApp(*id, FileManager::displayName(*url, services_.files));
}

void SettingsModel::addApp(std::string_view bundleID, std::string_view name) {
  std::optional<SiteRule> added;
  const RulesChange change = save([&](RuleSet& edited) { added = edited.addApp(bundleID, name); });
  switch (change.outcome) {
    case RulesChange::Outcome::changed:
      page = Page::site(added->id);
      addMessage = std::nullopt;
      return;
    case RulesChange::Outcome::appRefused:
      addMessage = change.refusal;
      return;
    case RulesChange::Outcome::refused:
      addMessage = change.error && change.error->kind() == RuleError::Kind::duplicateApp
                       ? "That app is already on your list."
                       : "That app can't be added.";
      return;
    case RulesChange::Outcome::rulesProblem:
    case RulesChange::Outcome::notWritten:
      addMessage = "Could not save.";
      return;
  }
}

void SettingsModel::addTypedDayOff() {
  const auto parts = services_.calendar.current().components(*dayOffDate);
  const std::string name = Whitespace::trimmed(*dayOffName);
  const std::int64_t month = parts ? parts->month : 1;
  const std::int64_t day = parts ? parts->day : 1;
  std::optional<std::int64_t> year;
  if (!*dayOffEveryYear && parts) year = parts->year;
  if (save([&](RuleSet& edited) {
        edited.addDayOff(DayOff(Uuid::random(), name, month, day, year));
      })) {
    dayOffName = "";
  }
}

void SettingsModel::clearHistory() {
  controller_.usage().clearHistory();
  usageSummary = controller_.usageSummary();
}

std::string SettingsModel::title() const {
  const auto& current = *page;
  if (!current) return std::string(untitled);
  switch (current->kind) {
    case Page::Kind::site:
      if (const SiteRule* rule = findRule(*rules, current->id)) {
        return rule->name ? *rule->name : rule->host;
      }
      return std::string(untitled);
    case Page::Kind::stats:
      return "Last 7 Days";
    case Page::Kind::newSites:
      return "Defaults for New Sites";
    case Page::Kind::daysOff:
      return "Days Off";
  }
  return std::string(untitled);
}

}  // namespace palewick
