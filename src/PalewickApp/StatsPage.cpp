#include "PalewickApp/StatsPage.h"

#include <utility>
#include <vector>

#include "PalewickCore/Plural.h"

namespace palewick {

namespace {

constexpr const char* notSaved =
    "This shows only what was counted since Palewick started, and it isn't saved.";

}  // namespace

std::string StatsPage::text(UsageKeeper::Problem problem) {
  switch (problem) {
    case UsageKeeper::Problem::unreadable:
      return std::string("Your history couldn't be read, so it's left as it is. ") + notSaved;
    case UsageKeeper::Problem::needsNewerApp:
      return std::string(
                 "Your history was saved by a newer version of Palewick, so it's left as it "
                 "is. ") +
             notSaved;
  }
  return {};
}

ui::View StatsPage::SiteUsageRow::column(std::string text, double width) {
  using namespace ui;
  return ui::text(std::move(text))
      .monospacedDigit()
      .frame(Frame{.minWidth = width,
                   .alignment = {HorizontalAlignment::trailing, VerticalAlignment::center}});
}

ui::View StatsPage::SiteUsageRow::body() const {
  using namespace ui;
  std::vector<ui::View> columns{
      ui::text(name),
      spacer(),
      column(UsageSummary::duration(row.seconds), timeWidth)
          .foregroundStyle(ForegroundStyle::primary),
      column(plural(row.visits, "visit"), visitsWidth).foregroundStyle(ForegroundStyle::secondary),
  };
  if (const auto change = row.change()) {
    columns.push_back(column(*change, changeWidth).foregroundStyle(ForegroundStyle::secondary));
  }
  return hstack(VerticalAlignment::center, std::nullopt, std::move(columns));
}

ui::View StatsPage::body() const {
  using namespace ui;
  SettingsModel& model = model_;
  const UsageSummary& summary = *model.usageSummary;
  const auto& problem = model.historyProblem();

  std::vector<ui::View> sections;
  if (problem) {
    sections.push_back(section({}, {ui::text(text(*problem))
                                        .foregroundStyle(ForegroundStyle::secondary)
                                        .fixedSize(false, true)}));
  }

  std::vector<ui::View> lines;
  for (std::size_t i = 0; i < summary.lines.size(); ++i) {
    const std::string& line = summary.lines[i];
    ui::View shown = ui::text(line).id(line);
    if (i == 0) {
      shown = std::move(shown).font(Font::callout).foregroundStyle(ForegroundStyle::secondary);
    } else {
      shown = std::move(shown).fixedSize(false, true);
    }
    lines.push_back(std::move(shown));
  }
  sections.push_back(section({}, {vstack(HorizontalAlignment::leading, 6, std::move(lines))}));

  if (!summary.sites.empty()) {
    std::vector<ui::View> rows;
    for (const auto& site : summary.sites) {
      rows.push_back(SiteUsageRow{site, model.rules->displayName(site.host)}.body().id(site.host));
    }
    sections.push_back(section({}, std::move(rows)));
  }

  sections.push_back(section(
      {}, {vstack(HorizontalAlignment::leading, 10,
                  {
                      ui::text("Counted while Palewick runs. Stays on this Mac.")
                          .font(Font::callout)
                          .foregroundStyle(ForegroundStyle::secondary),
                      button("Clear history…", [&model] { model.showsClearConfirmation = true; })
                          .disabled(problem.has_value()),
                  })}));

  return form(std::move(sections))
      .confirmationDialog(
          "Clear your history?", model.showsClearConfirmation.binding(),
          {{"Clear History", ButtonRole::destructive, [&model] { model.clearHistory(); }},
           {"Cancel", ButtonRole::cancel, {}}},
          "Palewick forgets the time and visits it has counted. This can't be undone.");
}

}  // namespace palewick
