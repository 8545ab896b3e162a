#include "PalewickApp/BrowserProbe.h"

#include <vector>

#include "PalewickCore/FramePairing.h"
#include "PalewickCore/Host.h"
#include "PalewickOverlay/Geometry.h"
#include "PalewickOverlay/WindowList.h"

namespace palewick {

namespace {

constexpr std::int64_t rowItems = 6;

std::int32_t int32Item(const EventDescriptor& row, std::int64_t index) {
  const auto item = row.descriptorAtIndex(index);
  return item ? item->int32Value() : 0;
}

}  // namespace

BrowserProbe::BrowserProbe(AppleEvents& appleEvents, const Environment& environment,
                           const WindowServer& windowServer)
    : appleEvents_(appleEvents), environment_(environment), windowServer_(windowServer) {}

std::string BrowserProbe::source(const Browser& browser) {
  const std::string_view tab =
      browser.dialect == Browser::Dialect::safari ? "current tab" : "active tab";
  std::string text;
  text += "if application id \"" + browser.bundleID + "\" is running then\n";
  text += "    with timeout of 3 seconds\n";
  text += "        tell application id \"" + browser.bundleID + "\"\n";
  text += "            set out to {}\n";
  text += "            repeat with w in windows\n";
  text += "                try\n";
  text += "                    set b to bounds of w\n";
  text +=
      "                    set end of out to {id of w, item 1 of b, item 2 of b, item 3 of b, "
      "item 4 of b, URL of ";
  text += tab;
  text += " of w}\n";
  text += "                on error number n\n";
  text += "                    if n is -1712 then error number n\n";
  text += "                end try\n";
  text += "            end repeat\n";
  text += "            return out\n";
  text += "        end tell\n";
  text += "    end timeout\n";
  text += "end if\n";
  text += "return {}";
  return text;
}

AppleScript* BrowserProbe::script(const Browser& browser) {
  if (const auto found = scripts_.find(browser.bundleID); found != scripts_.end()) {
    return found->second.get();
  }
  std::shared_ptr<AppleScript> made = appleEvents_.makeScript(source(browser));
  if (!made) return nullptr;
  made->compile();  // a script that does not compile fails its runs, which cools it down
  return scripts_.emplace(browser.bundleID, std::move(made)).first->second.get();
}

bool BrowserProbe::isCoolingDown(const RunningApplication& app) const {
  const auto found = coolingDownUntil_.find(app.processIdentifier());
  return found != coolingDownUntil_.end() && found->second > environment_.secondsSinceBoot();
}

BrowserReading BrowserProbe::read(const Browser& browser, const RunningApplication& app,
                                  const Previous& previous) {
  return read(browser, app, previous, Geometry::Screens::of(windowServer_));
}

BrowserReading BrowserProbe::read(const Browser& browser, const RunningApplication& app,
                                  const Previous& previous, const Geometry::Screens& screens) {
  if (isCoolingDown(app)) return BrowserReading::noAnswer();
  AppleScript* const made = script(browser);
  if (made == nullptr) return BrowserReading::noAnswer();
  const ScriptRun run = made->execute();
  if (run.error) {
    if (run.error->number == AppleEventError::notPermitted) return BrowserReading::notAllowed();
    coolingDownUntil_[app.processIdentifier()] = environment_.secondsSinceBoot() + coolDown;
    return BrowserReading::noAnswer();
  }
  return BrowserReading::windows(windows(browser.bundleID, app.processIdentifier(), run.result,
                                         previous, windowServer_, screens));
}

std::vector<ProbedWindow> BrowserProbe::windows(std::string_view bundleID, std::int32_t pid,
                                                const std::optional<EventDescriptor>& result,
                                                const Previous& previous,
                                                const WindowServer& windowServer) {
  return windows(bundleID, pid, result, previous, windowServer,
                 Geometry::Screens::of(windowServer));
}

std::vector<ProbedWindow> BrowserProbe::windows(std::string_view bundleID, std::int32_t pid,
                                                const std::optional<EventDescriptor>& result,
                                                const Previous& previous,
                                                const WindowServer& windowServer,
                                                const Geometry::Screens& screens) {
  std::vector<EventDescriptor> rows;
  const std::int64_t count = result ? result->numberOfItems() : 0;
  rows.reserve(static_cast<std::size_t>(count));
  for (std::int64_t i = 1; i <= count; ++i) {
    auto row = result->descriptorAtIndex(i);
    if (row && row->numberOfItems() == rowItems) rows.push_back(std::move(*row));
  }
  if (rows.empty()) return {};

  std::vector<Rect> frames;
  std::vector<WindowKey> keys;
  frames.reserve(rows.size());
  keys.reserve(rows.size());
  for (const EventDescriptor& row : rows) {
    const double left = int32Item(row, 2);
    const double top = int32Item(row, 3);
    const double right = int32Item(row, 4);
    const double bottom = int32Item(row, 5);
    frames.push_back(Geometry::cocoa(Rect(left, top, right - left, bottom - top), screens));
    keys.push_back(WindowKey{.browser = std::string(bundleID), .window = int32Item(row, 1)});
  }

  const std::vector<ForeignWindow> among = WindowList::windows(pid, windowServer, screens);
  std::vector<Rect> amongFrames;
  amongFrames.reserve(among.size());
  for (const ForeignWindow& window : among) amongFrames.push_back(window.frame);
  std::vector<std::optional<std::int64_t>> earlier(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const auto found = previous.find(keys[i]);
    if (found == previous.end()) continue;
    for (std::size_t j = 0; j < among.size(); ++j) {
      if (among[j].number == found->second) {
        earlier[i] = static_cast<std::int64_t>(j);
        break;
      }
    }
  }
  const auto paired = FramePairing::pair(frames, amongFrames, earlier);

  std::vector<ProbedWindow> probed;
  probed.reserve(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    ProbedWindow window{.key = std::move(keys[i])};
    if (paired[i]) window.screenWindow = among[static_cast<std::size_t>(*paired[i])];
    if (const auto address = rows[i].descriptorAtIndex(6)) {
      if (const auto text = address->stringValue()) window.host = Host::normalize(*text);
    }
    probed.push_back(std::move(window));
  }
  return probed;
}

}  // namespace palewick
