/*
 * Shows the privacy settings as a form of switches in a hosted view that exists only while the
 * settings are open. `update` makes, redraws, lays out or drops the view to match the settings,
 * and `handle` runs it before and after each key it acts on. The switches and buttons change only
 * the settings; the view catches up at the next `update`.
 */
#include "Platform/Sim/Terminal/PrivacyPane.h"

#include <string>
#include <vector>

#include "Platform/UI/KeyDispatch.h"

namespace palewick {

PrivacyPane::PrivacyPane(SimPrivacySettings& settings) : settings_(settings) {}

ui::View PrivacyPane::body() const {
  using namespace ui;
  using Kind = SimPrivacySettings::Switch::Kind;
  std::vector<View> automation, accessibility;
  for (const auto& entry : settings_.switches()) {
    SimPrivacySettings& settings = settings_;
    // The switch reads the value copied when the body was built, so a turn shows only once the
    // changed settings cause a redraw. The entry is copied as well, because the closures outlive
    // this loop.
    auto row =
        toggle(entry.name, Binding<bool>([on = entry.on] { return on; },
                                         [&settings, entry](bool on) { settings.turn(entry, on); }))
            .toggleStyle(ToggleStyle::switchStyle)
            .id(entry.kind == Kind::automation ? entry.bundleID : "accessibility");
    (entry.kind == Kind::automation ? automation : accessibility).push_back(std::move(row));
  }
  const auto note = [](std::string line) {
    return text(std::move(line)).foregroundStyle(ForegroundStyle::secondary);
  };
  if (automation.empty()) automation.push_back(note("No application has asked yet."));
  if (accessibility.empty()) accessibility.push_back(note("No application has asked yet."));
  // Inserted after the check for an empty list, which would otherwise never find one.
  automation.insert(automation.begin(), note("Palewick may control:"));
  SimPrivacySettings& settings = settings_;
  return vstack(HorizontalAlignment::leading, 0,
                {form({section("Automation", std::move(automation)).id("automation"),
                       section("Accessibility", std::move(accessibility)).id("accessibility")}),
                 hstack(VerticalAlignment::center, std::nullopt,
                        {spacer(), button("Done", [&settings] { settings.close(); })
                                       .keyboardShortcutDefaultAction()
                                       .id("done")})
                     .padding(EdgeInsets{0, 16, 0, 16})})
      .frame(Frame{.width = 400});
}

bool PrivacyPane::update() {
  if (!settings_.isOpen()) {
    view_.reset();
    drawnAt_ = -1;
    return false;
  }
  if (!view_) {
    view_ = std::make_unique<ui::HostingView>([this] { return body(); }, ui::MainQueue{});
  }
  // Redraws only when the settings' change count differs from the one last drawn; closing resets
  // it to -1.
  if (drawnAt_ != settings_.changes()) {
    drawnAt_ = settings_.changes();
    view_->redraw();
  }
  contentSize_ = view_->fittingSize({});
  view_->layout(contentSize_);
  // Gives keys a target when nothing has the focus, as in a newly made view.
  if (view_->focusedKey().empty()) view_->focusNext();
  return true;
}

bool PrivacyPane::handle(const ui::KeyAction& key) {
  if (!update()) return false;
  if (key.verb == ui::KeyAction::Verb::cancel) {
    settings_.close();
  } else if (!ui::KeyDispatch::perform(*view_, contentSize_, key)) {
    return false;
  }
  // Drops the view at once if the key closed the settings, or redraws it if a switch turned.
  update();
  return true;
}

}  // namespace palewick
