#include "PalewickApp/SettingsView.h"

#include "PalewickApp/SettingsSidebar.h"

namespace palewick {

ui::View SettingsView::detail() const {
  using namespace ui;
  const auto& page = *model_.page;
  const bool onStats = page && page->kind == SettingsModel::Page::Kind::stats;
  // PLACEHOLDER: stands where the detail pane goes until it is built.
  ui::View pane = text(model_.title()).id("detailPlaceholder");
  return std::move(pane)
      .disabled(model_.problem().has_value() && !onStats)
      .frame(Frame{.maxWidth = infinity, .maxHeight = infinity})
      .id("detail");
}

ui::View SettingsView::body() const {
  using namespace ui;
  return hstack(VerticalAlignment::center, 0,
                {SettingsSidebar(model_).body(), divider(), detail()});
}

}  // namespace palewick
