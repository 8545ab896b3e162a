#include "PalewickApp/EmptyListView.h"

#include <string>
#include <vector>

namespace palewick {

ui::View EmptyListView::body() const {
  using namespace ui;
  SettingsModel& model = *model_;
  std::vector<ui::View> rows;
  rows.push_back(text("Add a website").font(Font::title2).id("title"));
  rows.push_back(text("New sites start with: " +
                      model.rules->newSiteDefaults.sentence(model.services().calendar.current()))
                     .foregroundStyle(ForegroundStyle::secondary)
                     .multilineTextAlignment(HorizontalAlignment::center)
                     .id("defaults"));
  if (const auto host = model.frontSiteToAdd()) {
    rows.push_back(button("Add " + *host + " from your browser", [&model] { model.addFrontSite(); })
                       .buttonStyle(ButtonStyle::borderedProminent)
                       .controlSize(ControlSize::large)
                       .id("add"));
  } else {
    rows.push_back(text("Open the site in your browser, or type it in the box on the left.")
                       .foregroundStyle(ForegroundStyle::secondary)
                       .id("hint"));
  }
  return vstack(HorizontalAlignment::center, 12, std::move(rows))
      .padding(40)
      .frame(Frame{.maxWidth = maxWidth});
}

}  // namespace palewick
