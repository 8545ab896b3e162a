/*
 * Turns the pending requests of the simulated browsers and accessibility into a queue of modal
 * dialogs. `update` brings the queue in line with both sources, `handle` gives keys to the oldest
 * dialog alone, and `answer` takes that dialog off and passes the decision back to its source. A
 * source the desktop lacks is passed over.
 */
#include "Platform/Sim/Terminal/SystemPrompts.h"

#include <algorithm>

#include "Platform/Sim/SimAccessibility.h"
#include "Platform/Sim/SimBrowsers.h"

namespace palewick {

SystemPrompts::SystemPrompts(SimDesktop& desktop) : desktop_(desktop) {
  if (const auto* accessibility = desktop_.find<SimAccessibility>()) {
    // Starts from the current count, so requests made before this object existed raise no dialog.
    accessibilityPromptsSeen_ = accessibility->prompts();
  }
}

std::vector<SystemPrompts::Prompt> SystemPrompts::list() const {
  std::vector<Prompt> prompts;
  for (const auto& shown : shown_) prompts.push_back(shown->prompt);
  return prompts;
}

void SystemPrompts::add(Prompt prompt, const std::string& message, const std::string& informative,
                        const std::vector<std::string>& buttons) {
  auto shown = std::make_unique<Shown>();
  shown->prompt = std::move(prompt);
  shown->modal.dialog(message, informative, buttons);
  // Cancelling answers as the second button does, and `handle` takes any response but the first as
  // a refusal.
  shown->modal.setCancelResponse(ui::ModalResponses::alertFirstButtonReturn + 1);
  shown_.push_back(std::move(shown));
}

void SystemPrompts::update(const std::string& asking) {
  if (auto* browsers = desktop_.find<SimBrowsers>()) {
    const auto showing = browsers->promptsShowing();
    // A prompt answered meanwhile (by a scenario) goes.
    std::erase_if(shown_, [&](const auto& shown) {
      return shown->prompt.kind == Prompt::Kind::automation &&
             std::ranges::find(showing, shown->prompt.bundleID) == showing.end();
    });
    for (const auto& bundleID : showing) {
      if (std::ranges::any_of(
              shown_, [&](const auto& shown) { return shown->prompt.bundleID == bundleID; })) {
        continue;
      }
      // The bundle identifier stands in when no running application with it has a localized name;
      // among several names the last wins.
      std::string name = bundleID;
      for (const auto& app : desktop_.workspace().runningApplications(bundleID)) {
        if (const auto localized = app->localizedName()) name = *localized;
      }
      add({Prompt::Kind::automation, bundleID},
          "\u201C" + asking + "\u201D wants to control \u201C" + name + "\u201D.",
          "Allowing it gives access to the documents and data in \u201C" + name +
              "\u201D and lets it act within that app.",
          {"Allow", "Don\u2019t Allow"});
    }
  }
  if (auto* accessibility = desktop_.find<SimAccessibility>()) {
    // Compares counts, so several requests since the last update raise one dialog. The count is
    // taken over even while trusted, so a request made then raises none later.
    const bool asked = accessibility->prompts() > accessibilityPromptsSeen_;
    accessibilityPromptsSeen_ = accessibility->prompts();
    const auto isAccessibility = [](const auto& shown) {
      return shown->prompt.kind == Prompt::Kind::accessibility;
    };
    if (accessibility->isTrusted()) {
      std::erase_if(shown_, isAccessibility);
    } else if (asked && std::ranges::none_of(shown_, isAccessibility)) {
      add({Prompt::Kind::accessibility, ""},
          "\u201C" + asking + "\u201D wants to control this computer using accessibility features.",
          "Allowing it turns its switch on under Privacy & Security, Accessibility in the "
          "system's settings.",
          {"Allow", "Deny"});
    }
  }
}

bool SystemPrompts::handle(const ui::KeyAction& key) {
  if (shown_.empty()) return false;
  auto& modal = shown_.front()->modal;
  // Kept before `answer`, which destroys the dialog that `modal` refers to; nothing may use
  // `modal` after that call.
  const bool done = modal.handle(key);
  if (modal.result()) answer(*modal.result() == ui::ModalResponses::alertFirstButtonReturn);
  return done;
}

void SystemPrompts::answer(bool allow) {
  // A copy, because the erase below destroys the original.
  const Prompt prompt = shown_.front()->prompt;
  shown_.erase(shown_.begin());
  if (prompt.kind == Prompt::Kind::automation) {
    auto* browsers = desktop_.find<SimBrowsers>();
    // The request may have been settled elsewhere since the last update, and is then left alone.
    if (browsers && browsers->isPromptShowing(prompt.bundleID)) {
      browsers->answerPrompt(prompt.bundleID, allow);
    }
  } else if (allow) {
    if (auto* accessibility = desktop_.find<SimAccessibility>()) accessibility->setTrusted(true);
  }
}

}  // namespace palewick
