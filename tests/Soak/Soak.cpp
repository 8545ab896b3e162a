#include "Soak.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>

#include "PalewickApp/GrayController.h"
#include "PalewickApp/GrayControllerInspection.h"
#include "PalewickCore/RuleStore.h"
#include "PalewickCore/TrackerSnapshotStore.h"
#include "PalewickCore/UsageStore.h"
#include "Platform/Sim/SimBrowsers.h"
#include "Platform/Sim/SimCompositor.h"
#include "Platform/Sim/SimDesktop.h"
#include "Platform/Sim/SimOwnWindows.h"
#include "Support/Sandbox.h"

namespace palewick::soak {
namespace {

constexpr const char* chrome = "com.google.Chrome";
constexpr const char* safari = "com.apple.Safari";
constexpr const char* game = "com.example.Game";    // listed in the rules, gray at once
constexpr const char* editor = "com.example.Edit";  // not listed
const std::filesystem::path data = "/data";
constexpr std::size_t trailLength = 25;

// A small screen keeps the compositor's pictures cheap; windows are sized to fit it.
const Rect screen(0, 0, 320, 200);
const char* const addresses[] = {
    "https://www.youtube.com/watch?v=1", "https://example.com/", "https://news.example.org/a",
    "https://www.reddit.com/r/cpp",      "about:blank",          "https://m.youtube.com/",
};
const char* const hosts[] = {"example.com", "reddit.com", "news.example.org", "youtube.com"};

using WindowNumber = SimWindowServer::WindowNumber;

class Soak {
 public:
  explicit Soak(std::uint64_t seed) : random_(seed) {
    outcome_.seed = seed;
    desktop_.start(Date(763'290'000), 7200, "Europe/Berlin");
    desktop_.windowServer().addScreen(screen);
    desktop_.install(chrome, "Google Chrome");
    desktop_.install(safari, "Safari");
    desktop_.install(game, "Game");
    desktop_.install(editor, "Edit");
    desktop_.files().createFolder(data);
    desktop_.files().writeFileAtomically(
        data / "rules.json",
        testing::readFixture("../Scenarios/Fixtures/controller/gray-right-away.json"));
    client_ = &desktop_.addClient();
    onMainThread([this] {
      PlatformServices& services = client_->services();
      controller_ =
          std::make_unique<GrayController>(services, RuleStore(data, services.files, services.log));
      controller_->onRead = [this] { check(); };
      controller_->start();
    });
  }
  ~Soak() { controller_.reset(); }
  Soak(const Soak&) = delete;
  Soak& operator=(const Soak&) = delete;

  Outcome run(Budget budget) {
    const auto began = std::chrono::steady_clock::now();
    const Date start = desktop_.clocks().now();
    try {
      while (outcome_.failure.empty()) {
        if (budget.actions && outcome_.actions >= *budget.actions) break;
        if (budget.seconds &&
            std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count() >=
                *budget.seconds) {
          break;
        }
        act();
        ++outcome_.actions;
        desktop_.advance(pick({0.0, 0.2, 1.0, 3.0, 12.0}));
      }
    } catch (const std::exception& error) {
      fail(std::string("exception: ") + error.what());
    }
    outcome_.virtualSeconds = desktop_.clocks().now() - start;
    outcome_.lastActions.assign(trail_.begin(), trail_.end());
    return outcome_;
  }

 private:
  template <typename T>
  T pick(std::initializer_list<T> from) {
    return *(from.begin() + below(from.size()));
  }
  std::size_t below(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
  }
  void note(std::string text) {
    trail_.push_back(std::move(text));
    if (trail_.size() > trailLength) trail_.pop_front();
  }
  void fail(std::string text) {
    if (outcome_.failure.empty()) outcome_.failure = std::move(text);
  }
  void onMainThread(std::function<void()> work) {
    client_->services().runLoop.afterDelay(0, std::move(work));
    desktop_.settle();
  }

  std::shared_ptr<SimProcess> running(const char* bundleID) {
    const auto found = processes_.find(bundleID);
    if (found == processes_.end()) return nullptr;
    if (!found->second->isTerminated()) return found->second;
    processes_.erase(found);
    return nullptr;
  }
  std::vector<WindowNumber> foreignWindows() {
    std::vector<WindowNumber> numbers;
    const auto* own = desktop_.find<SimOwnWindows>();
    for (const auto& window : desktop_.windowServer().windows()) {
      if (own != nullptr && own->find(window.number) != nullptr) continue;
      numbers.push_back(window.number);
    }
    return numbers;
  }
  Rect randomBounds() {
    const double width = 60 + static_cast<double>(below(200));
    const double height = 40 + static_cast<double>(below(140));
    return Rect(static_cast<double>(below(static_cast<std::size_t>(320 - width + 1))),
                static_cast<double>(below(static_cast<std::size_t>(200 - height + 1))), width,
                height);
  }

  // One random action on the desktop, or on the controller through its actions.
  void act() {
    SimWindowServer& server = desktop_.windowServer();
    auto* browsers = desktop_.find<SimBrowsers>();
    const char* app = pick({chrome, safari, game, editor});
    const bool isBrowser = app == chrome || app == safari;
    const auto windows = foreignWindows();
    const std::optional<WindowNumber> window =
        windows.empty() ? std::nullopt : std::optional(windows[below(windows.size())]);
    switch (below(20)) {
      case 0:
      case 1: {
        if (running(app)) break;
        SimDesktop::Launch launch;
        launch.bundleIdentifier = app;
        processes_[app] = desktop_.launch(launch);
        note(std::string("launch ") + app);
        break;
      }
      case 2:
        if (const auto process = running(app)) {
          note(std::string("quit ") + app);
          desktop_.quit(process->processIdentifier());
        }
        break;
      case 3:
      case 4:
      case 5:
        if (const auto process = running(app)) {
          SimWindowServer::WindowSpec spec{.ownerPID = process->processIdentifier(),
                                           .bounds = randomBounds()};
          spec.space = below(4) == 0 ? 2 : 1;
          if (isBrowser) spec.tab = addresses[below(std::size(addresses))];
          const auto opened = server.open(spec);
          note("open window " + std::to_string(opened) + " of " + app + " on space " +
               std::to_string(spec.space) + (spec.tab ? " at " + *spec.tab : std::string()));
        }
        break;
      case 6:
        if (window) {
          note("close window " + std::to_string(*window));
          server.close(*window);
        }
        break;
      case 7:
      case 8:
        if (window) {
          const Rect bounds = randomBounds();
          note("move window " + std::to_string(*window) + " to " + std::to_string(bounds.origin.x) +
               "," + std::to_string(bounds.origin.y));
          if (below(2) == 0) {
            server.move(*window, bounds.origin);
          } else {
            server.setBounds(*window, bounds);
          }
        }
        break;
      case 9:
        if (window) {
          note("raise window " + std::to_string(*window));
          server.raise(*window);
        }
        break;
      case 10:
        if (const auto process = running(app)) {
          note(std::string("activate ") + app);
          desktop_.activate(process->processIdentifier());
        }
        break;
      case 11:
        if (window) {
          const char* address = addresses[below(std::size(addresses))];
          note("tab of window " + std::to_string(*window) + " to " + address);
          server.setTab(*window, std::string(address));
        }
        break;
      case 12: {
        const SimWindowServer::SpaceID space = server.activeSpace() == 1 ? 2 : 1;
        note("space " + std::to_string(space));
        desktop_.switchSpace(space);
        break;
      }
      case 13:
        if (locked_) {
          note("unlock");
          desktop_.unlockScreen();
        } else {
          note("lock");
          desktop_.lockScreen();
        }
        locked_ = !locked_;
        break;
      case 14: {
        const double seconds = pick({30.0, 600.0, 3600.0});
        note("sleep " + std::to_string(seconds) + " s");
        desktop_.systemSleep(seconds);
        break;
      }
      case 15:
        if (isBrowser) {
          const bool hang = below(2) == 0;
          note(std::string(hang ? "hang " : "recover ") + app);
          browsers->setBehaviour(app, hang ? SimBrowsers::hung() : SimBrowsers::responsive());
        }
        break;
      case 16:
        if (isBrowser) {
          const auto permission =
              below(4) == 0 ? SimBrowsers::Permission::denied : SimBrowsers::Permission::allowed;
          note(std::string(permission == SimBrowsers::Permission::denied ? "deny " : "allow ") +
               app);
          browsers->setPermission(app, permission);
        }
        break;
      case 17:
      case 18:
        editRules();
        break;
      default:
        note("wait");
        desktop_.advance(pick({5.0, 30.0, 120.0}));
        break;
    }
  }

  // Rule edits and requests through the controller's own actions, on the copy's main thread.
  void editRules() {
    const std::size_t kind = below(6);
    onMainThread([this, kind] {
      GrayController& c = *controller_;
      const auto& sites = c.rules().sites;
      switch (kind) {
        case 0: {
          const char* host = hosts[below(std::size(hosts))];
          note(std::string("add site ") + host);
          c.addSite(host);
          break;
        }
        case 1:
          if (!sites.empty()) {
            const SiteRule rule = sites[below(sites.size())];
            note("remove site " + rule.host);
            c.removeSite(rule);
          }
          break;
        case 2:
          if (!sites.empty()) {
            const SiteRule rule = sites[below(sites.size())];
            const SitePin pin =
                pick({SitePin::followSettings, SitePin::grayThisSite, SitePin::showInColor});
            note("pin " + rule.host + " " + std::to_string(static_cast<int>(pin)));
            c.setPin(pin, rule);
          }
          break;
        case 3: {
          const std::optional<int> minutes = pick<std::optional<int>>({std::nullopt, 1, 15});
          note("show in color " + (minutes ? std::to_string(*minutes) : std::string("session")));
          c.showInColor(minutes);
          break;
        }
        case 4:
          note("resume graying");
          c.resumeGraying();
          break;
        default: {
          std::vector<ProbedWindow> all = c.windows();
          all.insert(all.end(), GrayControllerInspection(c).appWindows().begin(),
                     GrayControllerInspection(c).appWindows().end());
          if (all.empty()) break;
          const ProbedWindow chosen = all[below(all.size())];
          note("toggle gray of " + (chosen.screenWindow
                                        ? std::to_string(chosen.screenWindow->number)
                                        : std::string("a window without a screen window")));
          c.toggleGray(chosen);
          break;
        }
      }
    });
  }

  // After every reading: overlays exactly for the gray windows on screen, each in front of its
  // window; the compositor grays exactly those; every data file loads.
  void check() {
    ++outcome_.readings;
    const GrayController& c = *controller_;
    const SimWindowServer& server = desktop_.windowServer();
    const auto* own = desktop_.find<SimOwnWindows>();

    std::set<std::int64_t> gray;
    if (c.isGrayingAvailable()) {
      for (const auto* list : {&c.windows(), &GrayControllerInspection(c).appWindows()}) {
        for (const ProbedWindow& window : *list) {
          const auto found = GrayControllerInspection(c).appearances().find(window.key);
          if (found == GrayControllerInspection(c).appearances().end() ||
              found->second != Appearance::gray)
            continue;
          if (window.screenWindow &&
              server.isOnScreen(static_cast<WindowNumber>(window.screenWindow->number))) {
            gray.insert(window.screenWindow->number);
          }
        }
      }
    }
    if (!gray.empty()) ++outcome_.grayChecks;

    std::set<std::int64_t> overlaid;
    for (const auto& [number, overlay] : GrayControllerInspection(c).overlays())
      overlaid.insert(number);
    if (overlaid != gray) {
      std::ostringstream text;
      text << "overlays over {";
      for (const auto n : overlaid) text << " " << n;
      text << " } but gray windows on screen {";
      for (const auto n : gray) text << " " << n;
      text << " }";
      return fail(text.str());
    }

    const auto position = [&](std::int64_t number) -> std::optional<std::size_t> {
      const auto& order = server.windows();
      for (std::size_t i = 0; i < order.size(); ++i) {
        if (order[i].number == number) return i;
      }
      return std::nullopt;
    };
    for (const auto& [number, overlay] : GrayControllerInspection(c).overlays()) {
      const auto overlayAt = position(overlay->windowNumber());
      const auto windowAt = position(number);
      if (!overlayAt || !server.isOnScreen(static_cast<WindowNumber>(overlay->windowNumber())) ||
          !windowAt || *overlayAt > *windowAt) {
        return fail("the overlay of window " + std::to_string(number) + " is not in front of it");
      }
    }

    // Only own windows gray pixels: without any, every window shows in color.
    if (own == nullptr || own->all().empty()) return checkFiles();
    SimCompositor compositor(server, own);
    std::map<std::int64_t, std::pair<std::size_t, std::size_t>> pixels;  // visible, grayed
    for (const auto& picture : compositor.composite()) {
      // Runs of one window's pixels share one look-up.
      std::pair<std::size_t, std::size_t>* counts = nullptr;
      std::int64_t last = -1;
      for (std::size_t i = 0; i < picture.windows.size(); ++i) {
        if (picture.windows[i] != last) {
          last = picture.windows[i];
          counts = &pixels[last];
        }
        ++counts->first;
        if (picture.grayed[i]) ++counts->second;
      }
    }
    for (const auto& [number, counts] : pixels) {
      if (number == 0 ||
          (own != nullptr && own->find(static_cast<WindowNumber>(number)) != nullptr))
        continue;
      const auto [visible, grayed] = counts;
      const bool shouldBeGray = gray.contains(number);
      if (shouldBeGray ? grayed != visible : grayed != 0) {
        return fail("the compositor shows window " + std::to_string(number) + " " +
                    std::to_string(grayed) + " of " + std::to_string(visible) +
                    " pixels gray; the tracker answers it " + (shouldBeGray ? "gray" : "in color") +
                    describe(number));
      }
    }

    checkFiles();
  }

  // The window, its overlay and the windows in front of it, for a failure's message.
  std::string describe(std::int64_t number) {
    std::ostringstream text;
    const auto& overlays = GrayControllerInspection(*controller_).overlays();
    if (const auto found = overlays.find(number); found != overlays.end()) {
      const Rect f = found->second->frame();
      text << "; its overlay " << found->second->windowNumber() << " at " << f.origin.x << ","
           << f.origin.y << " " << f.size.width << "x" << f.size.height;
    }
    text << "; front to back:";
    for (const auto& window : desktop_.windowServer().windows()) {
      const Rect b = window.bounds;
      text << " [" << window.number << " layer " << window.layer << " at " << b.origin.x << ","
           << b.origin.y << " " << b.size.width << "x" << b.size.height
           << (desktop_.windowServer().isOnScreen(window.number) ? "" : " off") << "]";
      if (static_cast<std::int64_t>(window.number) == number) break;
    }
    return text.str();
  }

  void checkFiles() {
    MemoryFileSystem& files = desktop_.files();
    const auto bytes = [&](const std::filesystem::path& path) -> std::optional<std::string> {
      if (!files.exists(path)) return std::nullopt;
      return files.readFile(path);
    };
    try {
      if (bytes(data / "rules.json")) {
        RuleStore(data, files, client_->services().log).load();
      } else {
        return fail("rules.json is gone");
      }
      if (const auto snapshot = bytes(TrackerSnapshotStore(data, files).fileURL())) {
        if (!TrackerSnapshotStore::decode(*snapshot)) return fail("running.json does not load");
      }
      const UsageStore usage(data, files);
      if (const auto history = bytes(usage.fileURL())) UsageStore::decode(*history);
      if (files.exists(usage.brokenFileURL())) return fail("history.json was set aside");
    } catch (const std::exception& error) {
      fail(std::string("a data file does not load: ") + error.what());
    }
  }

  std::mt19937_64 random_;
  SimDesktop desktop_;
  SimClient* client_ = nullptr;
  std::unique_ptr<GrayController> controller_;
  std::map<std::string, std::shared_ptr<SimProcess>> processes_;
  bool locked_ = false;
  std::deque<std::string> trail_;
  Outcome outcome_;
};

}  // namespace

Outcome run(std::uint64_t seed, Budget budget) {
  Soak soak(seed);
  return soak.run(budget);
}

}  // namespace palewick::soak
