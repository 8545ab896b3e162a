#include "PalewickApp/DefaultsPage.h"

#include <string>
#include <vector>

namespace palewick {

void DefaultsPage::changeDefaults(const SiteSettings& settings) const {
  model_->save([&](RuleSet& rules) { rules.newSiteDefaults = settings; });
}

RuleEditor DefaultsPage::ruleEditor() const {
  PlatformServices& services = model_->services();
  return RuleEditor{
      .settings = model_->rules->newSiteDefaults,
      .showsCustomDays = model_->showsCustomDays.binding(),
      .isApp = false,
      .onChange = [self = *this](const SiteSettings& changed) { self.changeDefaults(changed); },
      .calendar = services.calendar.current(),
      .now = services.clock.now()};
}

ui::View DefaultsPage::body() const {
  using namespace ui;
  std::vector<ui::View> sections;
  sections.push_back(
      section("",
              {text("Defaults for new sites").font(Font::title2).id("title"),
               text("Copied onto each site and app you add. The ones you haven't changed keep "
                    "following these.")
                   .foregroundStyle(ForegroundStyle::secondary)
                   .id("about"),
               text(model_->rules->newSiteDefaults.sentence(model_->services().calendar.current()))
                   .font(Font::headline)
                   .id("sentence")})
          .id("defaults"));
  for (auto& s : ruleEditor().sections()) sections.push_back(std::move(s));
  return form(std::move(sections));
}

}  // namespace palewick
