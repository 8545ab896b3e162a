#include "PalewickApp/DetailPane.h"

#include <vector>

#include "PalewickApp/DaysOffEditor.h"
#include "PalewickApp/DefaultsPage.h"
#include "PalewickApp/EmptyListView.h"
#include "PalewickApp/SiteEditor.h"
#include "PalewickApp/StatsPage.h"

namespace palewick {

using Page = SettingsModel::Page;
using RulesProblem = GrayController::RulesProblem;

std::optional<std::string> DetailPane::notice(const std::optional<RulesProblem>& problem) {
  if (!problem) return std::nullopt;
  switch (*problem) {
    case RulesProblem::unreadable:
      return "Your rules file couldn't be read, so it was left exactly as it is.";
    case RulesProblem::needsNewerApp:
      return "Your rules file was saved by a newer version of this app, so it can't be changed "
             "here.";
  }
  return std::nullopt;
}

ui::View DetailPane::page() const {
  const auto& current = *model_->page;
  // Each page has its own identity, so what the window keeps of a page (focus, scrolling)
  // goes with it when another page is shown.
  const auto empty = [this] { return EmptyListView(*model_).body().id("empty"); };
  if (!current) return empty();
  switch (current->kind) {
    case Page::Kind::site:
      for (const auto& rule : model_->rules->sites) {
        if (rule.id == current->id) return SiteEditor(*model_, rule).body().id(current->text());
      }
      return empty();
    case Page::Kind::stats:
      return StatsPage(*model_).body().id(current->text());
    case Page::Kind::newSites:
      return DefaultsPage(*model_).body().id(current->text());
    case Page::Kind::daysOff:
      return DaysOffEditor(*model_).body().id(current->text());
  }
  return empty();
}

ui::View DetailPane::body() const {
  using namespace ui;
  const auto& problem = model_->problem();
  const auto& current = *model_->page;
  const bool onStats = current && current->kind == Page::Kind::stats;
  std::vector<ui::View> parts;
  if (const auto text = notice(problem)) parts.push_back(ui::text(*text).padding().id("notice"));
  parts.push_back(page());
  return vstack(HorizontalAlignment::center, std::nullopt, std::move(parts))
      .disabled(problem.has_value() && !onStats)
      .frame(Frame{.maxWidth = infinity, .maxHeight = infinity})
      .id("detail");
}

}  // namespace palewick
