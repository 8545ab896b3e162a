#include "PalewickApp/SettingsSidebar.h"

#include <utility>
#include <vector>

#include "PalewickApp/AddBox.h"
#include "Platform/Uuid.h"

namespace palewick {

using Page = SettingsModel::Page;

std::optional<Page> SettingsSidebar::page(const std::string& value) {
  for (const Page fixed : {Page::stats(), Page::newSites(), Page::daysOff()}) {
    if (value == fixed.text()) return fixed;
  }
  if (const auto id = Uuid::parse(value)) return Page::site(*id);
  return std::nullopt;
}

ui::Binding<std::optional<std::string>> SettingsSidebar::selection() const {
  SettingsModel& model = model_;
  return ui::Binding<std::optional<std::string>>(
      [&model]() -> std::optional<std::string> {
        if (const auto& current = *model.page) return current->text();
        return std::nullopt;
      },
      [&model](std::optional<std::string> value) {
        model.page = value ? page(*value) : std::nullopt;
      });
}

ui::View SettingsSidebar::row(const SiteRule& rule) const {
  return row(rule, model_.statusMoment());
}

ui::View SettingsSidebar::row(const SiteRule& rule, const VisitTracker::Moment& moment) const {
  using namespace ui;
  std::vector<ui::View> parts;
  if (const auto bundleID = rule.bundleID()) {
    if (const auto icon = model_.appIcons().icon(*bundleID)) {
      parts.push_back(image(*icon).frame(iconSize, iconSize).id("icon"));
    }
  }
  parts.push_back(
      vstack(HorizontalAlignment::leading, 2,
             {text(rule.name.value_or(rule.host)), text(model_.statusText(rule, moment))
                                                       .font(Font::caption)
                                                       .foregroundStyle(ForegroundStyle::secondary)
                                                       .lineLimit(2)}));
  return hstack(VerticalAlignment::top, rowSpacing, std::move(parts))
      .id(rule.id.text())
      .tag(Page::site(rule.id).text());
}

ui::View SettingsSidebar::list() const {
  using namespace ui;
  std::vector<ui::View> sites;
  const auto moment = model_.statusMoment();
  for (const auto& rule : model_.rules->sites) sites.push_back(row(rule, moment));
  return ui::list(selection(),
                  {section("", {text("Last 7 days").tag(Page::stats().text())}).id("stats"),
                   section(sitesHeader, std::move(sites)).id("sites"),
                   section("", {text("Defaults for new sites").tag(Page::newSites().text()),
                                text("Days off").tag(Page::daysOff().text())})
                       .id("more")})
      .prefersDefaultFocus();
}

ui::View SettingsSidebar::body() const {
  using namespace ui;
  return vstack(HorizontalAlignment::center, 0, {AddBox(model_).body(), list()})
      .frame(width, std::nullopt);
}

}  // namespace palewick
