#include "PalewickApp/SettingsView.h"

#include "PalewickApp/DetailPane.h"
#include "PalewickApp/SettingsSidebar.h"

namespace palewick {

// The pane disables itself under a rules problem (but on the statistics page) and fills what it
// is offered.
ui::View SettingsView::detail() const { return DetailPane(model_).body(); }

ui::View SettingsView::body() const {
  using namespace ui;
  return hstack(VerticalAlignment::center, 0,
                {SettingsSidebar(model_).body(), divider(), detail()});
}

}  // namespace palewick
