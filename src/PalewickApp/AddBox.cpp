#include "PalewickApp/AddBox.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace palewick {

namespace {

bool isBlank(UChar32 scalar) { return scalar == 0x09 || u_charType(scalar) == U_SPACE_SEPARATOR; }

// A prominent button that adds `what`: its title on one line, cut in the middle, and the whole
// value in its help.
ui::View addButton(const std::string& what, std::string help, std::function<void()> action) {
  return ui::button("Add " + what, std::move(action))
      .buttonStyle(ui::ButtonStyle::borderedProminent)
      .lineLimit(1)
      .truncationMode(ui::TruncationMode::middle)
      .help(std::move(help));
}

}  // namespace

std::string AddBox::placeholder() {
  return "Type a site, like " + std::string(SettingsModel::exampleHost);
}

bool AddBox::canAdd(std::string_view text) {
  // A blank text only needs its scalars looked at; a text too long for ICU's offsets is no
  // blank one anyway.
  if (text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    return true;
  }
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  for (std::int32_t at = 0; at < length;) {
    UChar32 scalar = 0;
    U8_NEXT(bytes, at, length, scalar);
    if (scalar < 0 || !isBlank(scalar)) return true;
  }
  return false;
}

ui::View AddBox::body() const {
  using namespace ui;
  SettingsModel& model = model_;
  std::vector<ui::View> items;
  if (const auto host = model.frontSiteToAdd()) {
    items.push_back(addButton(*host, "Add " + *host + " from your browser to your list", [&model] {
                      model.addFrontSite();
                    }).id("frontSite"));
  }
  if (const auto app = model.appToAdd()) {
    // The app used last may have changed since the box was drawn: the click adds the one
    // that is last now.
    items.push_back(addButton(app->name,
                              "Add " + app->name + ", the app you used last, to your list",
                              [&model] {
                                if (const auto now = model.appToAdd()) {
                                  model.addApp(now->bundleID, now->name);
                                }
                              })
                        .id("lastApp"));
  }
  items.push_back(hstack(VerticalAlignment::center, std::nullopt,
                         {// The sidebar is too narrow for the whole prompt beside "Add": it
                          // gives up its beginning, so the example the add box's messages name
                          // stays in view.
                          textField(placeholder(), model.newHost.binding(), placeholder())
                              .truncationMode(TruncationMode::head)
                              .prefersDefaultFocus()
                              .onSubmit([&model] { model.addTypedSite(); })
                              .id("newHost"),
                          button("Add", [&model] { model.addTypedSite(); })
                              .disabled(!canAdd(*model.newHost))
                              .id("add")}));
  items.push_back(button("Add an app\u2026", [&model] { model.chooseApp(); }).id("chooseApp"));
  if (const auto& message = *model.addMessage) {
    items.push_back(text(*message)
                        .font(Font::caption)
                        .foregroundStyle(ForegroundStyle::secondary)
                        .id("message"));
  }
  return vstack(HorizontalAlignment::leading, spacing, std::move(items))
      .padding(padding)
      .disabled(model.problem().has_value());
}

}  // namespace palewick
