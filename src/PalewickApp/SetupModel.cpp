#include "PalewickApp/SetupModel.h"

#include <algorithm>

#include "PalewickCore/ParsedUri.h"
#include "Platform/AppleEvents.h"

namespace palewick {

SetupModel::SetupModel(PlatformServices& services, std::vector<CatalogEntry> catalog)
    : services_(services), catalog_(std::move(catalog)) {}

AutomationPermission::Access SetupModel::access(std::int32_t answer) {
  using Access = AutomationPermission::Access;
  switch (answer) {
    case AppleEventError::noError:
      return Access::allowed;
    case AppleEventError::notPermitted:
      return Access::denied;
    case AppleEventError::procNotFound:
      return Access::notRunning;
    default:
      return Access::notAsked;
  }
}

void SetupModel::refresh() {
  accessibilityAllowed = services_.accessibility.isProcessTrusted();
  if (!asking->empty()) return;
  std::vector<Browser> list;
  for (const auto& [bundleID, name] : catalog_) {
    if (!services_.workspace.urlForApplication(bundleID)) continue;
    const std::int32_t answer = services_.appleEvents.determinePermissionToAutomate(
        bundleID, AppleEvents::typeWildCard, AppleEvents::typeWildCard, false);
    list.push_back({bundleID, name, access(answer)});
  }
  browsers = std::move(list);
}

bool SetupModel::lacksBrowserAccess() const {
  using Access = AutomationPermission::Access;
  const auto has = [this](Access access) {
    return std::ranges::any_of(*browsers, [&](const Browser& b) { return b.access == access; });
  };
  if (has(Access::allowed)) return false;
  return has(Access::notAsked) || has(Access::denied);
}

void SetupModel::ask(const Browser& browser) {
  auto ids = *asking;
  ids.insert(browser.id);
  asking = std::move(ids);
  std::weak_ptr<SetupModel> weak = weak_from_this();
  AppleEvents& events = services_.appleEvents;
  RunLoop& mainQueue = services_.runLoop;
  // Off the main thread: the call blocks until the user has answered the prompt.
  mainQueue.background([weak, &events, &mainQueue, id = browser.id] {
    events.determinePermissionToAutomate(id, AppleEvents::typeWildCard, AppleEvents::typeWildCard,
                                         true);
    mainQueue.afterDelay(0, [weak, id] {
      if (const auto model = weak.lock()) {
        auto left = *model->asking;
        left.erase(id);
        model->asking = std::move(left);
      }
      if (const auto model = weak.lock()) model->refresh();
    });
  });
}

void SetupModel::allowAccessibility() {
  if (!*askedForAccessibility) {
    services_.accessibility.isProcessTrustedWithOptions(true);
    askedForAccessibility = true;
    return;
  }
  openPrivacySettings(accessibilityAnchor);
}

void SetupModel::openPrivacySettings(std::string_view anchor) {
  std::string address = std::string(privacyPane) + "?" + std::string(anchor);
  const ParsedUri uri(address);
  if (uri.get() == nullptr) return;
  services_.workspace.open(address);
}

}  // namespace palewick
