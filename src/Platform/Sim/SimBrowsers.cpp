#include "Platform/Sim/SimBrowsers.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "Platform/Sim/SimDesktop.h"

namespace palewick {

namespace {

constexpr std::string_view chromiumTab = "active tab";
constexpr std::string_view safariTab = "current tab";

// The script's fixed lines; lines 1, 2, 3 and 8 hold a part between a prefix and a suffix.
constexpr std::string_view line1Prefix = "if application id \"";
constexpr std::string_view line1Suffix = "\" is running then";
constexpr std::string_view line2Prefix = "    with timeout of ";
constexpr std::string_view line2Suffix = " seconds";
constexpr std::string_view line3Prefix = "        tell application id \"";
constexpr std::string_view line3Suffix = "\"";
constexpr std::string_view line8Prefix =
    "                    set end of out to {id of w, item 1 of b, item 2 of b, item 3 of b, "
    "item 4 of b, URL of ";
constexpr std::string_view line8Suffix = " of w}";
constexpr std::string_view fixedLines[] = {
    "",  // 1
    "",  // 2
    "",  // 3
    "            set out to {}",
    "            repeat with w in windows",
    "                try",
    "                    set b to bounds of w",
    "",  // 8
    "                on error number n",
    "                    if n is -1712 then error number n",
    "                end try",
    "            end repeat",
    "            return out",
    "        end tell",
    "    end timeout",
    "end if",
    "return {}",
};

// The part of `line` between `prefix` and `suffix`; absent when it does not have them.
std::optional<std::string_view> between(std::string_view line, std::string_view prefix,
                                        std::string_view suffix) {
  if (line.size() < prefix.size() + suffix.size() || !line.starts_with(prefix) ||
      !line.ends_with(suffix)) {
    return std::nullopt;
  }
  return line.substr(prefix.size(), line.size() - prefix.size() - suffix.size());
}

std::int64_t whole(double edge) { return std::isfinite(edge) ? std::llround(edge) : 0; }

// One client's view of the world's scripting.
class SimAppleEvents final : public AppleEvents {
 public:
  SimAppleEvents(SimDesktop& desktop, ClientId client) : desktop_(desktop), client_(client) {}

  std::shared_ptr<AppleScript> makeScript(std::string source) override {
    return browsers().makeScript(source);
  }
  std::int32_t determinePermissionToAutomate(std::string_view bundleID, std::uint32_t,
                                             std::uint32_t, bool askUserIfNeeded) override {
    return browsers().determinePermission(client_, bundleID, askUserIfNeeded);
  }

 private:
  SimBrowsers& browsers() {
    auto* found = desktop_.find<SimBrowsers>();
    if (found == nullptr) throw std::logic_error("the simulated desktop has no browsers");
    return *found;
  }
  SimDesktop& desktop_;
  ClientId client_;
};

}  // namespace

class SimBrowsers::Script final : public AppleScript {
 public:
  Script(SimBrowsers& browsers, std::optional<ParsedScript> parsed)
      : browsers_(browsers), parsed_(std::move(parsed)) {}

  bool compile() override {
    if (!compiled_) compiled_ = browsers_.compile(parsed_);
    return compiled_;
  }

  ScriptRun execute() override {
    ++browsers_.runs_[parsed_ ? parsed_->bundleID : std::string()];
    if (!compile()) return {.error = ScriptError{AppleEventError::syntaxError}};
    return browsers_.run(*parsed_);
  }

 private:
  SimBrowsers& browsers_;
  std::optional<ParsedScript> parsed_;
  bool compiled_ = false;
};

std::optional<SimBrowsers::ParsedScript> SimBrowsers::parse(std::string_view source) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = source.find('\n', start);
    lines.push_back(source.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  if (lines.size() != std::size(fixedLines)) return std::nullopt;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i == 0 || i == 1 || i == 2 || i == 7) continue;
    if (lines[i] != fixedLines[i]) return std::nullopt;
  }
  const auto first = between(lines[0], line1Prefix, line1Suffix);
  const auto third = between(lines[2], line3Prefix, line3Suffix);
  const auto limit = between(lines[1], line2Prefix, line2Suffix);
  const auto phrase = between(lines[7], line8Prefix, line8Suffix);
  if (!first || !third || !limit || !phrase || *first != *third || first->empty() ||
      first->find('"') != std::string_view::npos || phrase->empty() || limit->empty() ||
      limit->size() > 6) {
    return std::nullopt;
  }
  ParsedScript parsed{.bundleID = std::string(*first), .tabPhrase = std::string(*phrase)};
  for (const char digit : *limit) {
    if (digit < '0' || digit > '9') return std::nullopt;
    parsed.limit = parsed.limit * 10 + (digit - '0');
  }
  return parsed;
}

SimBrowsers::SimBrowsers(SimDesktop& desktop)
    : desktop_(desktop), windowServer_(desktop.windowServer()) {
  for (const char* id : {"com.google.Chrome", "com.google.Chrome.beta", "com.google.Chrome.dev",
                         "com.google.Chrome.canary", "org.chromium.Chromium",
                         "com.microsoft.edgemac", "com.brave.Browser", "com.vivaldi.Vivaldi"}) {
    tabPhrases_.emplace(id, chromiumTab);
  }
  for (const char* id : {"com.apple.Safari", "com.apple.SafariTechnologyPreview"}) {
    tabPhrases_.emplace(id, safariTab);
  }
}

SimBrowsers::~SimBrowsers() = default;

std::unique_ptr<AppleEvents> SimBrowsers::eventsFor(SimDesktop& desktop, ClientId client) {
  return std::make_unique<SimAppleEvents>(desktop, client);
}

void SimBrowsers::setBehaviour(const std::string& bundleID, Behaviour behaviour) {
  behaviours_[bundleID] = behaviour;
}

SimBrowsers::Behaviour SimBrowsers::behaviour(std::string_view bundleID) const {
  const auto found = behaviours_.find(bundleID);
  return found == behaviours_.end() ? Behaviour{} : found->second;
}

void SimBrowsers::setTabPhrase(const std::string& bundleID, std::string phrase) {
  tabPhrases_[bundleID] = std::move(phrase);
}

void SimBrowsers::setWindowFault(WindowNumber window, WindowFault fault) {
  faults_[window].push_back(fault);
}

void SimBrowsers::clearWindowFaults(WindowNumber window) { faults_.erase(window); }

void SimBrowsers::setPermission(const std::string& bundleID, Permission permission) {
  permissions_[bundleID] = permission;
}

SimBrowsers::Permission SimBrowsers::permission(std::string_view bundleID) const {
  const auto found = permissions_.find(bundleID);
  return found == permissions_.end() ? Permission::notAsked : found->second;
}

void SimBrowsers::answerPrompt(const std::string& bundleID, bool allow) {
  const auto found = prompts_.find(bundleID);
  if (found == prompts_.end()) {
    throw std::invalid_argument("no automation prompt shows for " + bundleID);
  }
  prompts_.erase(found);
  permissions_[bundleID] = allow ? Permission::allowed : Permission::denied;
  desktop_.note("automation of " + bundleID + (allow ? " allowed" : " denied") + " at the prompt");
  desktop_.runLoop().wake(promptReason(bundleID));
}

std::int64_t SimBrowsers::compilations(std::string_view bundleID) const {
  const auto found = compilations_.find(bundleID);
  return found == compilations_.end() ? 0 : found->second;
}

std::int64_t SimBrowsers::scriptRuns(std::string_view bundleID) const {
  const auto found = runs_.find(bundleID);
  return found == runs_.end() ? 0 : found->second;
}

std::int64_t SimBrowsers::permissionQueries(std::string_view bundleID) const {
  const auto found = permissionQueries_.find(bundleID);
  return found == permissionQueries_.end() ? 0 : found->second;
}

std::shared_ptr<AppleScript> SimBrowsers::makeScript(const std::string& source) {
  std::optional<ParsedScript> parsed = parse(source);
  if (parsed && behaviour(parsed->bundleID).mode == Behaviour::Mode::noScript) return nullptr;
  return std::make_shared<Script>(*this, std::move(parsed));
}

bool SimBrowsers::compile(const std::optional<ParsedScript>& parsed) {
  ++compilations_[parsed ? parsed->bundleID : std::string()];
  return parsed && behaviour(parsed->bundleID).mode != Behaviour::Mode::noCompile;
}

std::string SimBrowsers::promptReason(std::string_view bundleID) {
  return "automation prompt for " + std::string(bundleID);
}

std::int32_t SimBrowsers::determinePermission(ClientId, std::string_view bundleID, bool ask) {
  ++permissionQueries_[std::string(bundleID)];
  if (!target(bundleID)) return AppleEventError::procNotFound;
  switch (permission(bundleID)) {
    case Permission::allowed:
      return AppleEventError::noError;
    case Permission::denied:
      return AppleEventError::notPermitted;
    case Permission::notAsked:
      if (ask && !prompts_.contains(bundleID)) {
        prompts_.emplace(bundleID);
        desktop_.note("automation prompt for " + std::string(bundleID) + " shows");
      }
      // Off the main thread the asking query waits for the user's answer.
      if (ask && desktop_.runLoop().inBackground()) {
        desktop_.runLoop().waitInBackground(promptReason(bundleID));
      }
      return AppleEventError::wouldRequireUserConsent;
  }
  return AppleEventError::wouldRequireUserConsent;
}

std::shared_ptr<SimProcess> SimBrowsers::target(std::string_view bundleID) const {
  std::shared_ptr<SimProcess> chosen;
  for (const RunningApp& app : desktop_.workspace().runningApplications(bundleID)) {
    if (app->isTerminated()) continue;
    auto process = desktop_.workspace().process(app->processIdentifier());
    if (!process || process->isTerminated()) continue;
    const Date latest = Date::distantFuture();
    if (!chosen || process->launchDate().value_or(latest) < chosen->launchDate().value_or(latest)) {
      chosen = std::move(process);
    }
  }
  return chosen;
}

ScriptRun SimBrowsers::run(const ParsedScript& script) {
  const auto process = target(script.bundleID);
  if (!process) return {.result = EventDescriptor::list({})};
  if (permission(script.bundleID) != Permission::allowed) {
    return {.error = ScriptError{AppleEventError::notPermitted}};
  }
  const auto limit = static_cast<double>(script.limit);
  const Behaviour behaviour = this->behaviour(script.bundleID);
  const auto timeOut = [&]() -> ScriptRun {
    desktop_.block(limit);
    return {.error = ScriptError{AppleEventError::timedOut}};
  };
  switch (behaviour.mode) {
    case Behaviour::Mode::hung:
      return timeOut();
    case Behaviour::Mode::failing:
      return {.error = ScriptError{behaviour.errorNumber}};
    case Behaviour::Mode::slow:
      if (behaviour.delay >= limit) return timeOut();
      desktop_.block(behaviour.delay);
      break;
    case Behaviour::Mode::responsive:
    case Behaviour::Mode::noScript:
    case Behaviour::Mode::noCompile:
      break;
  }
  if (!tabPhrases_.contains(script.bundleID)) {
    return {.error = ScriptError{AppleEventError::doesNotUnderstand}};
  }
  const auto isScripted = [pid = process->processIdentifier()](const SimWindowServer::Window& w) {
    return w.ownerPID == pid && w.layer == SimWindowServer::normalLayer && !w.desktopElement;
  };
  const bool phraseKnown = tabPhrases_.find(script.bundleID)->second == script.tabPhrase;
  std::vector<std::optional<EventDescriptor>> rows;
  rows.reserve(
      static_cast<std::size_t>(std::ranges::count_if(windowServer_.windows(), isScripted)));
  for (const SimWindowServer::Window& window : windowServer_.windows()) {
    if (!isScripted(window)) continue;
    bool timedOut = false;
    auto row = this->row(window, phraseKnown, timedOut);
    if (timedOut) return timeOut();
    if (row) rows.push_back(std::move(row));
  }
  return {.result = EventDescriptor::list(std::move(rows))};
}

std::optional<EventDescriptor> SimBrowsers::row(const SimWindowServer::Window& window,
                                                bool phraseKnown, bool& timedOut) {
  const std::vector<WindowFault> none;
  const auto found = faults_.find(window.number);
  const std::vector<WindowFault>& faults = found == faults_.end() ? none : found->second;
  const auto has = [&](WindowFault::Kind kind) -> const WindowFault* {
    for (const WindowFault& fault : faults) {
      if (fault.kind == kind) return &fault;
    }
    return nullptr;
  };
  if (has(WindowFault::Kind::unreadable)) return std::nullopt;
  if (has(WindowFault::Kind::timeout)) {
    timedOut = true;
    return std::nullopt;
  }
  // A phrase the browser does not know fails this window's reading, which the script passes
  // over.
  if (!phraseKnown) return std::nullopt;

  EventDescriptor id = EventDescriptor::integer(window.scriptID);
  if (has(WindowFault::Kind::idText)) id = EventDescriptor::text(std::to_string(window.scriptID));
  if (has(WindowFault::Kind::idBig)) id = EventDescriptor::integer(window.scriptID + (1LL << 32));
  double offset = 0;
  if (const auto* shifted = has(WindowFault::Kind::offset)) offset = shifted->offset;
  const Rect& bounds = window.bounds;
  EventDescriptor address = window.tab && !has(WindowFault::Kind::urlMissing)
                                ? EventDescriptor::text(*window.tab)
                                : EventDescriptor::missingValue();
  std::vector<std::optional<EventDescriptor>> items;
  items.reserve(6);
  items.emplace_back(std::move(id));
  items.emplace_back(EventDescriptor::integer(whole(bounds.minX() + offset)));
  items.emplace_back(EventDescriptor::integer(whole(bounds.minY() + offset)));
  items.emplace_back(EventDescriptor::integer(whole(bounds.maxX() + offset)));
  items.emplace_back(EventDescriptor::integer(whole(bounds.maxY() + offset)));
  items.emplace_back(std::move(address));
  if (const auto* count = has(WindowFault::Kind::items)) {
    const auto wanted = static_cast<std::size_t>(std::max<std::int64_t>(count->items, 0));
    while (items.size() < wanted) items.emplace_back(EventDescriptor::text("extra"));
    items.resize(wanted);
  }
  return EventDescriptor::list(std::move(items));
}

}  // namespace palewick
