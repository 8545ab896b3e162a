#include "PalewickApp/StatusMenu.h"

#include <array>

#include "PalewickApp/ActionItem.h"
#include "PalewickApp/BrowserCatalog.h"
#include "PalewickApp/LoginItem.h"

namespace palewick {

namespace {

using Kind = BrowserMonitor::Status::Kind;

std::shared_ptr<ui::MenuItem> informationLine(std::string title) {
  auto item = std::make_shared<ui::MenuItem>(std::move(title), "", "");
  item->setEnabled(false);
  return item;
}

std::shared_ptr<ActionItem> actionItem(std::string title, bool checked,
                                       std::function<void()> handler) {
  return std::make_shared<ActionItem>(std::move(title), checked, std::move(handler));
}

std::shared_ptr<ui::MenuItem> submenuItem(std::string title, std::shared_ptr<ui::Menu> submenu) {
  auto item = std::make_shared<ui::MenuItem>(std::move(title), "", "");
  item->setSubmenu(std::move(submenu));
  return item;
}

// A rule's name: an app's stored name, else the site's host.
std::string nameOf(const SiteRule& rule) { return rule.name ? *rule.name : rule.host; }

constexpr std::array<int, 5> colorMinutes{2, 5, 10, 15, 30};

}  // namespace

// A listed rule's submenu items and the copy of the rule they act on. The handlers point into
// the entry; the block of entries holds the status menu.
struct StatusMenu::RuleEntry {
  RuleEntry(StatusMenu& menu, const SiteRule& rule, std::string statusLine);
  RuleEntry(const RuleEntry&) = delete;
  RuleEntry& operator=(const RuleEntry&) = delete;

  SiteRule rule;
  ui::MenuItem status;
  ActionItem edit;
  ActionItem remove;
};

// The submenus of "Your sites and apps", one for each listed rule, made in three blocks (the
// entries, their menus, the items that open them) rather than several allocations for every
// rule: the menu lists every rule at every opening. Items and menus are shared through their
// block, each block holding the one it points into, so an item kept after the menu was rebuilt
// keeps its rule as it was.
struct StatusMenu::RuleEntries {
  RuleEntries(std::shared_ptr<StatusMenu> menu_, std::size_t count)
      : menu(std::move(menu_)), entries(std::make_unique<std::optional<RuleEntry>[]>(count)) {}

  std::shared_ptr<StatusMenu> menu;
  std::unique_ptr<std::optional<RuleEntry>[]> entries;
};

std::shared_ptr<StatusMenu> StatusMenu::make(GrayController& controller, PlatformServices& services,
                                             std::function<void()> openSetup,
                                             std::function<void()> openStats,
                                             std::function<void()> openAbout,
                                             OpenSettings openSettings) {
  return std::make_shared<StatusMenu>(Private{}, controller, services, std::move(openSetup),
                                      std::move(openStats), std::move(openAbout),
                                      std::move(openSettings));
}

StatusMenu::StatusMenu(Private, GrayController& controller, PlatformServices& services,
                       std::function<void()> openSetup, std::function<void()> openStats,
                       std::function<void()> openAbout, OpenSettings openSettings)
    : controller_(controller),
      services_(services),
      openSetup_(std::move(openSetup)),
      openStats_(std::move(openStats)),
      openAbout_(std::move(openAbout)),
      openSettings_(std::move(openSettings)) {}

std::string StatusMenu::statusText() const {
  auto& c = controller_;
  if (c.rulesProblem() == GrayController::RulesProblem::unreadable) {
    return "Your rules file couldn't be read, so it was left as it is";
  }
  if (c.rulesProblem() == GrayController::RulesProblem::needsNewerApp) {
    return "Your rules file needs a newer version of this app";
  }
  if (!c.isGrayingAvailable()) return "Graying isn't available on this version of macOS";
  const auto status = c.browsers().status();
  if (status.kind == Kind::noBrowser) return "No supported browser is open";
  if (status.kind == Kind::notAllowed) {
    return "Allow control of " + (status.browser ? status.browser->name : std::string()) +
           " in System Settings \u203a Privacy & Security \u203a Automation";
  }
  const Date now = services_.clock.now();
  if (c.showInColorUntil() && *c.showInColorUntil() > now) return "Showing every site in color";
  if (!c.windows().empty() && c.windows().front().host) {
    if (const auto rule = c.rules().site(*c.windows().front().host)) {
      const auto calendar = services_.calendar.current();
      return rule->host + ": " + c.tracker().status(*rule, c.rules(), now, calendar).text();
    }
  }
  const auto n = c.rules().sites.size();
  if (n == 0) return "No sites on your list yet";
  return std::to_string(n) + " site" + (n == 1 ? "" : "s") + " on your list";
}

void StatusMenu::menuNeedsUpdate(ui::Menu& menu) {
  auto& c = controller_;
  c.read();
  menu.removeAllItems();
  menu.setAutoenablesItems(false);

  menu.addItem(informationLine(statusText()));
  const bool running = c.browsers().status().kind == Kind::running;
  if (running && !c.browsers().notAllowed().empty()) {
    menu.addItem(informationLine(c.browsers().notAllowed().front().name +
                                 " isn't allowed yet: choose Set Up Palewick…"));
  }
  auto self = shared_from_this();
  menu.addItem(actionItem(c.usageSummary().menuLine(), false, [self] { self->openStats_(); }));

  if (running && !c.windows().empty()) {
    const ProbedWindow front = c.windows().front();
    menu.addItem(ui::MenuItem::separatorItem());
    addSiteItems(front, menu);
    const auto request = c.requests().find(front.key);
    const bool grayed =
        request != c.requests().end() && request->second == WindowRequest::grayThisWindow;
    menu.addItem(actionItem("Gray this window, all tabs", grayed,
                            [self, front] { self->controller_.toggleGray(front); }));
  }
  addUsedAppItems(menu);
  menu.addItem(ui::MenuItem::separatorItem());
  addColorItems(menu);
  menu.addItem(ui::MenuItem::separatorItem());
  menu.addItem(sitesItem());
  addAppItems(menu);
  menu.addItem(std::make_shared<ui::MenuItem>("Check for Updates…", "checkForUpdates:", ""));
  auto settings = actionItem("Settings…", false, [self] { self->openSettings_(std::nullopt); });
  settings->setKeyEquivalent(",");
  menu.addItem(settings);
  menu.addItem(ui::MenuItem::separatorItem());
  menu.addItem(std::make_shared<ui::MenuItem>("Quit Palewick", "terminate:", "q"));
}

void StatusMenu::addAppItems(ui::Menu& to) {
  auto self = shared_from_this();
  to.addItem(actionItem("About Palewick", false, [self] { self->openAbout_(); }));
  to.addItem(actionItem("Set Up Palewick…", false, [self] { self->openSetup_(); }));
  if (LoginItem::isAvailable(services_.mainBundle, services_.environment)) {
    const bool enabled = services_.loginItems.status() == LoginItemService::Status::enabled;
    to.addItem(actionItem("Open at Login", enabled, [self] {
      auto& services = self->services_;
      const bool on = services.loginItems.status() != LoginItemService::Status::enabled;
      LoginItem::setEnabled(on, services.loginItems, services.log);
    }));
  }
}

void StatusMenu::addRuleItems(const SiteRule& rule, ui::Menu& to) {
  auto self = shared_from_this();
  const bool kept = rule.pin == SitePin::grayThisSite;
  to.addItem(actionItem("Keep " + nameOf(rule) + " gray", kept, [self, rule, kept] {
    self->controller_.setPin(kept ? SitePin::followSettings : SitePin::grayThisSite, rule);
  }));
  to.addItem(actionItem("Edit " + nameOf(rule) + "'s rule…", false,
                        [self, rule] { self->openSettings_(rule); }));
}

void StatusMenu::addSiteItems(const ProbedWindow& window, ui::Menu& to) {
  if (!window.host) return;
  if (const auto rule = controller_.rules().site(*window.host)) {
    addRuleItems(*rule, to);
    return;
  }
  std::string label = *window.host;
  if (label.starts_with("www.")) label.erase(0, 4);
  auto self = shared_from_this();
  to.addItem(actionItem("Add " + label + " to your list", false, [self, label] {
    if (const auto rule = self->controller_.addSite(label)) self->openSettings_(*rule);
  }));
}

void StatusMenu::addUsedAppItems(ui::Menu& to) {
  auto& c = controller_;
  const RunningApp app = c.apps().lastUsed();
  if (!app) return;
  const auto bundleID = app->bundleIdentifier();
  if (!bundleID || BrowserCatalog::browser(*bundleID)) return;
  std::optional<SiteRule> rule;
  if (const auto key = c.apps().key(*app)) rule = c.apps().rules().site(*key);
  if (rule) {
    if (c.browsers().status().kind == Kind::running && !c.windows().empty() &&
        c.windows().front().host) {
      const auto shown = c.rules().site(*c.windows().front().host);
      if (shown && shown->id == rule->id) return;
    }
    to.addItem(ui::MenuItem::separatorItem());
    addRuleItems(*rule, to);
    return;
  }
  const std::string name = app->localizedName().value_or(*bundleID);
  auto self = shared_from_this();
  to.addItem(ui::MenuItem::separatorItem());
  to.addItem(actionItem("Add " + name + " to your list", false, [self, id = *bundleID, name] {
    if (const auto added = self->controller_.addApp(id, name)) self->openSettings_(*added);
  }));
}

void StatusMenu::addColorItems(ui::Menu& to) {
  auto self = shared_from_this();
  const auto until = controller_.showInColorUntil();
  if (until && *until > services_.clock.now()) {
    const std::string end = *until == Date::distantFuture()
                                ? std::string("you quit your browsers")
                                : services_.calendar.current().shortTimeText(*until);
    to.addItem(actionItem("Resume graying (color until " + end + ")", false,
                          [self] { self->controller_.resumeGraying(); }));
    return;
  }
  auto durations = std::make_shared<ui::Menu>();
  for (const int minutes : colorMinutes) {
    durations->addItem(actionItem(std::to_string(minutes) + " minutes", false,
                                  [self, minutes] { self->controller_.showInColor(minutes); }));
  }
  durations->addItem(actionItem("Rest of this browsing session", false,
                                [self] { self->controller_.showInColor(std::nullopt); }));
  auto item = submenuItem("Show in color for", durations);
  item->setEnabled(true);
  to.addItem(item);
}

std::shared_ptr<ui::MenuItem> StatusMenu::sitesItem() {
  auto& c = controller_;
  auto list = std::make_shared<ui::Menu>();
  if (c.rules().sites.empty()) {
    list->addItem(informationLine("Add a website: open it in your browser, then choose Add"));
    return submenuItem("Your sites and apps", list);
  }
  auto self = shared_from_this();
  // One moment for every rule: the calendar's answers (the day, its start) are the same for all.
  const auto moment =
      VisitTracker::Moment::of(services_.clock.now(), c.rules(), services_.calendar.current());
  const auto& sites = c.rules().sites;
  const auto entries = std::make_shared<RuleEntries>(self, sites.size());
  const std::shared_ptr<ui::Menu[]> menus = std::make_unique<ui::Menu[]>(sites.size());
  const auto items = std::make_shared<std::optional<ui::MenuItem>[]>(sites.size());
  list->reserve(sites.size());
  for (std::size_t i = 0; i < sites.size(); ++i) {
    const SiteRule& rule = sites[i];
    RuleEntry& entry = entries->entries[i].emplace(
        *this, rule, c.tracker().status(rule, c.rules(), moment).text());
    ui::Menu& one = menus.get()[i];
    one.addItem(std::shared_ptr<ui::MenuItem>(entries, &entry.status));
    one.addItem(std::shared_ptr<ui::MenuItem>(entries, &entry.edit));
    one.addItem(std::shared_ptr<ui::MenuItem>(entries, &entry.remove));
    ui::MenuItem& item = items.get()[i].emplace(nameOf(rule), "", "");
    item.setSubmenu(std::shared_ptr<ui::Menu>(menus, &one));
    list->addItem(std::shared_ptr<ui::MenuItem>(items, &item));
  }
  return submenuItem("Your sites and apps", list);
}

StatusMenu::RuleEntry::RuleEntry(StatusMenu& menu, const SiteRule& rule_, std::string statusLine)
    : rule(rule_),
      status(std::move(statusLine), "", ""),
      edit("Edit rule…", false, [&menu, this] { menu.openSettings_(rule); }),
      remove("Remove", false, [&menu, this] { menu.controller_.removeSite(rule); }) {
  status.setEnabled(false);
}

}  // namespace palewick
