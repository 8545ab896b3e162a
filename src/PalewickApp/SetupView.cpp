#include "PalewickApp/SetupView.h"

namespace palewick {

using Access = AutomationPermission::Access;

std::string SetupView::status(const SetupModel::Browser& browser) const {
  if (model_.asking->contains(browser.id)) return "Waiting for your answer…";
  switch (browser.access) {
    case Access::allowed:
      return "Allowed";
    case Access::notAsked:
      return "Not asked yet";
    case Access::denied:
      return "Not allowed";
    case Access::notRunning:
      return "Open " + browser.name + " first";
  }
  return {};
}

std::optional<ui::View> SetupView::button(const SetupModel::Browser& browser) const {
  if (model_.asking->contains(browser.id)) return std::nullopt;
  SetupModel& model = model_;
  switch (browser.access) {
    case Access::notAsked:
      return ui::button("Allow…", [&model, browser] { model.ask(browser); });
    case Access::denied:
      return ui::button("Open System Settings",
                        [&model] { model.openPrivacySettings(SetupModel::automationAnchor); });
    case Access::allowed:
    case Access::notRunning:
      return std::nullopt;
  }
  return std::nullopt;
}

ui::View SetupView::note(std::string text) {
  using namespace ui;
  return ui::text(std::move(text))
      .font(Font::caption)
      .foregroundStyle(ForegroundStyle::secondary)
      .fixedSize(false, true);
}

ui::View SetupView::body() const {
  using namespace ui;
  std::vector<ui::View> browserRows;
  for (const auto& browser : *model_.browsers) {
    std::vector<ui::View> row{text(browser.name), spacer(),
                              text(status(browser)).foregroundStyle(ForegroundStyle::secondary)};
    if (auto b = button(browser)) row.push_back(std::move(*b));
    browserRows.push_back(hstack(VerticalAlignment::center, std::nullopt, std::move(row))
                              .frame(Frame{.minHeight = 24})
                              .id(browser.id));
  }
  browserRows.push_back(note(
      "Palewick reads the address of the page in each window, never the page itself. macOS can "
      "only ask about a browser while it's open."));

  const bool allowed = *model_.accessibilityAllowed;
  std::vector<ui::View> accessRow{
      text(allowed ? "Allowed" : "Not allowed").foregroundStyle(ForegroundStyle::secondary),
      spacer()};
  if (!allowed) {
    SetupModel& model = model_;
    accessRow.push_back(
        ui::button(*model_.askedForAccessibility ? "Open System Settings" : "Allow…",
                   [&model] { model.allowAccessibility(); }));
  }

  return vstack(
             HorizontalAlignment::leading, 16,
             {
                 text("Palewick turns a browser window gray while it shows a site on your list.")
                     .font(Font::body)
                     .fixedSize(false, true),
                 groupBox(
                     "Browser access (required)",
                     vstack(HorizontalAlignment::leading, 10, std::move(browserRows)).padding(6)),
                 groupBox(
                     "Accessibility (recommended)",
                     vstack(HorizontalAlignment::leading, 10,
                            {hstack(VerticalAlignment::center, std::nullopt, std::move(accessRow))
                                 .frame(Frame{.minHeight = 24}),
                             note("With it, tab changes show right away. Without it, they "
                                  "show within 5 seconds.")})
                         .padding(6)),
                 hstack(VerticalAlignment::center, std::nullopt,
                        {spacer(), ui::button("Done", done_).keyboardShortcutDefaultAction()}),
             })
      .padding(20)
      .frame(width, std::nullopt)
      .fixedSize(false, true);
}

}  // namespace palewick
