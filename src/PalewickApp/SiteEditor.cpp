#include "PalewickApp/SiteEditor.h"

#include <exception>
#include <string>
#include <utility>
#include <vector>

namespace palewick {

void SiteEditor::remove() const {
  model_->save([id = site_.id](RuleSet& rules) { rules.removeSite(id); });
}

void SiteEditor::useDefaults() const {
  model_->save([id = site_.id](RuleSet& rules) { rules.resetToNewSiteDefaults(id); });
}

void SiteEditor::changeSettings(const SiteSettings& settings) const {
  model_->save([&, id = site_.id](RuleSet& rules) { rules.updateSettings(id, settings); });
}

void SiteEditor::changePin(SitePin pin) const {
  model_->save([id = site_.id, pin](RuleSet& rules) { rules.setPin(id, pin); });
}

ui::Binding<SitePin> SiteEditor::pinBinding() const {
  return {[pin = site_.pin] { return pin; }, [self = *this](SitePin pin) { self.changePin(pin); }};
}

RuleEditor SiteEditor::ruleEditor() const {
  PlatformServices& services = model_->services();
  return RuleEditor{
      .settings = model_->rules->effectiveSettings(site_),
      .showsCustomDays = model_->showsCustomDays.binding(),
      .isApp = site_.isApp(),
      .onChange = [self = *this](const SiteSettings& changed) { self.changeSettings(changed); },
      .calendar = services.calendar.current(),
      .now = services.clock.now()};
}

ui::View SiteEditor::body() const {
  using namespace ui;
  PlatformServices& services = model_->services();
  const SiteEditor self = *this;

  std::vector<ui::View> top;
  top.push_back(
      hstack(VerticalAlignment::center, std::nullopt,
             {text(site_.name ? *site_.name : site_.host).font(Font::title2).id("name"), spacer(),
              button(
                  "Remove from list", [self] { self.remove(); }, ButtonRole::destructive)
                  .id("remove")})
          .id("title"));
  top.push_back(
      text(model_->rules->summary(site_, services.clock.now(), services.calendar.current()))
          .font(Font::headline)
          .fixedSize(false, true)
          .id("summary"));
  top.push_back(labeled("Right now", model_->statusText(site_)).id("status"));
  if (site_.usesNewSiteDefaults) {
    top.push_back(labeled("Rule", "Uses the defaults for new sites").id("rule"));
  } else {
    top.push_back(
        button("Use the defaults for new sites again", [self] { self.useDefaults(); }).id("rule"));
  }

  std::vector<ui::View> sections;
  sections.push_back(section("", std::move(top)).id("site"));
  for (auto& s : ruleEditor().sections()) sections.push_back(std::move(s));
  sections.push_back(
      section("Override the rule",
              {picker<SitePin>(site_.isApp() ? "This app" : "This site", pinBinding(),
                               {{"Follow the rule", SitePin::followSettings},
                                {"Keep gray", SitePin::grayThisSite},
                                {"Keep in color", SitePin::showInColor}})
                   .pickerStyle(PickerStyle::segmented)
                   .labelsHidden()
                   .id("pin")})
          .id("override"));
  return form(std::move(sections));
}

}  // namespace palewick
