// The scenario commands and checks of windows, Spaces and screens, and the faults of the window
// lists. Positions and sizes are window-server coordinates (origin at the top-left corner of
// the primary screen, y downwards); screens are given as window frames (origin at the
// bottom-left corner of the primary screen, y upwards). A window made by `window` is named and,
// unless given a title, titled by its alias; it opens on the active Space unless given one,
// without a tab unless given one, at the front of its layer (its app is not activated).

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "Platform/Sim/ScenarioCommands.h"

namespace palewick {

namespace {

using WindowNumber = SimWindowServer::WindowNumber;

// The whole of `text` as a number ("12", "-3.5", "nan"); absent otherwise.
std::optional<double> wholeNumber(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size()) return std::nullopt;
  return value;
}

std::optional<std::int64_t> wholeInteger(std::string_view text) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Two numbers joined by `separator`: "100,80", "1200x800".
std::pair<double, double> numberPair(ScenarioReader& in, char separator,
                                     std::string_view expected) {
  const auto* at = in.peek();
  const std::string text = in.word(expected);
  const auto split = text.find(separator);
  if (split == std::string::npos) in.failAt(at, expected);
  const auto first = wholeNumber(text.substr(0, split));
  const auto second = wholeNumber(text.substr(split + 1));
  if (!first || !second) in.failAt(at, expected);
  return {*first, *second};
}

SimWindowServer::SpaceID spaceNumber(ScenarioReader& in, bool allowAll) {
  if (allowAll && in.accept("all")) return SimWindowServer::allSpaces;
  const auto* at = in.peek();
  const std::int64_t space = in.integer(allowAll ? "a Space number or `all`" : "a Space number");
  if (space < 1) in.failAt(at, "a Space number from 1");
  return space;
}

// What the scenario calls a window: its name, else its number.
std::string nameOf(const SimWindowServer::Window& window) {
  return window.name.empty() ? std::to_string(window.number) : window.name;
}

WindowNumber numberOf(ScenarioRun& run, const std::string& alias) {
  return static_cast<WindowNumber>(run[alias]);
}

// Why a window is on or off the screen, for a failed check.
std::string stateOf(const SimWindowServer& server, WindowNumber number) {
  const auto* window = server.window(number);
  if (window == nullptr) return "closed";
  std::string text = server.isOnScreen(number) ? "on screen" : "off screen";
  if (!window->orderedIn) text += ", ordered out";
  if (window->minimized) text += ", minimized";
  if (server.isOwnerHidden(window->ownerPID)) text += ", owner hidden";
  if (window->space == SimWindowServer::allSpaces) {
    text += ", on every Space";
  } else {
    text += ", on Space " + std::to_string(window->space) + " (active " +
            std::to_string(server.activeSpace()) + ")";
  }
  return text;
}

std::string orderText(const SimWindowServer& server) {
  std::string text = "front to back:";
  for (const auto& window : server.windows()) {
    text += " " + nameOf(window);
    if (!server.isOnScreen(window.number)) text += "(off)";
  }
  return text;
}

plist::Value faultValue(const std::string& text) {
  if (const auto whole = wholeInteger(text)) return plist::Value{*whole};
  if (const auto number = wholeNumber(text)) return plist::Value{*number};
  return plist::Value{text};
}

// The title of a tab's page, when a quoted text follows its address.
std::optional<std::string> pageTitle(ScenarioReader& in) {
  const ScenarioToken* next = in.peek();
  if (next == nullptr || !next->quoted) return std::nullopt;
  return in.text("a page title in quotes");
}

void addWindowActions(ScenarioCommands& commands) {
  commands.add("window",
               "A W at X,Y size WxH [tab URL [\"PAGE TITLE\"]|no-tab] [id N] [layer L] [alpha F] "
               "[space S|all] "
               "[title \"T\"] [minimized] [ordered-out] [desktop-element]",
               [](ScenarioReader& in) -> ScenarioAction {
                 const std::string app = in.alias("app");
                 const std::string alias = in.newAlias("window");
                 in.keyword("at");
                 const auto [x, y] = numberPair(in, ',', "a position such as 100,80");
                 in.keyword("size");
                 const auto [width, height] = numberPair(in, 'x', "a size such as 1200x800");
                 SimWindowServer::WindowSpec spec;
                 spec.bounds = Rect(x, y, width, height);
                 spec.name = alias;
                 spec.title = alias;
                 std::optional<SimWindowServer::SpaceID> space;
                 while (!in.atEnd()) {
                   const std::string option =
                       in.choice({"tab", "no-tab", "id", "layer", "alpha", "space", "title",
                                  "minimized", "ordered-out", "desktop-element"});
                   if (option == "tab") {
                     spec.tab = in.word("an address");
                     spec.pageTitle = pageTitle(in);
                   } else if (option == "no-tab") {
                     spec.tab.reset();
                   } else if (option == "id") {
                     spec.scriptID = in.integer("a script id");
                   } else if (option == "layer") {
                     spec.layer = in.integer("a layer number");
                   } else if (option == "alpha") {
                     spec.alpha = in.number("an alpha such as 0.5");
                   } else if (option == "space") {
                     space = spaceNumber(in, true);
                   } else if (option == "title") {
                     spec.title = in.text("a title in quotes");
                   } else if (option == "minimized") {
                     spec.minimized = true;
                   } else if (option == "ordered-out") {
                     spec.orderedIn = false;
                   } else {
                     spec.desktopElement = true;
                   }
                 }
                 return [=](ScenarioRun& run) mutable {
                   auto& server = run.desktop().windowServer();
                   spec.ownerPID = static_cast<std::int32_t>(run[app]);
                   spec.space = space.value_or(server.activeSpace());
                   run.bind(alias, server.open(spec));
                 };
               });
  commands.add("tab", "W URL [\"PAGE TITLE\"]|no-tab", [](ScenarioReader& in) -> ScenarioAction {
    const std::string alias = in.alias("window");
    std::optional<std::string> address, title;
    if (!in.accept("no-tab")) {
      address = in.word("an address or `no-tab`");
      title = pageTitle(in);
    }
    return [=](ScenarioRun& run) {
      run.desktop().windowServer().setTab(numberOf(run, alias), address, title);
    };
  });
  commands.add("move", "W X,Y", [](ScenarioReader& in) -> ScenarioAction {
    const std::string alias = in.alias("window");
    const auto [x, y] = numberPair(in, ',', "a position such as 100,80");
    const Point to{x, y};
    return [=](ScenarioRun& run) { run.desktop().windowServer().move(numberOf(run, alias), to); };
  });
  commands.add("drag", "W X,Y steps N", [](ScenarioReader& in) -> ScenarioAction {
    const std::string alias = in.alias("window");
    const auto [x, y] = numberPair(in, ',', "a position such as 100,80");
    const Point to{x, y};
    in.keyword("steps");
    const auto* at = in.peek();
    const std::int64_t steps = in.integer("a number of steps");
    if (steps < 1 || steps > 10000) in.failAt(at, "a number of steps from 1 to 10000");
    return [=](ScenarioRun& run) {
      auto& server = run.desktop().windowServer();
      const WindowNumber number = numberOf(run, alias);
      const auto* window = server.window(number);
      if (window == nullptr) return;
      const Point from = window->bounds.origin;
      for (std::int64_t step = 1; step <= steps; ++step) {
        const double share = static_cast<double>(step) / static_cast<double>(steps);
        server.move(number,
                    Point{from.x + (to.x - from.x) * share, from.y + (to.y - from.y) * share});
      }
    };
  });
  commands.add("resize", "W WxH", [](ScenarioReader& in) -> ScenarioAction {
    const std::string alias = in.alias("window");
    const auto [width, height] = numberPair(in, 'x', "a size such as 1200x800");
    const Size size{width, height};
    return
        [=](ScenarioRun& run) { run.desktop().windowServer().resize(numberOf(run, alias), size); };
  });
  const auto onWindow = [&commands](const char* name,
                                    bool (SimWindowServer::*action)(WindowNumber)) {
    commands.add(name, "W", [action](ScenarioReader& in) -> ScenarioAction {
      const std::string alias = in.alias("window");
      return
          [=](ScenarioRun& run) { (run.desktop().windowServer().*action)(numberOf(run, alias)); };
    });
  };
  onWindow("raise", &SimWindowServer::raise);
  onWindow("lower", &SimWindowServer::lower);
  onWindow("minimize", &SimWindowServer::minimize);
  onWindow("restore", &SimWindowServer::restore);
  onWindow("close", &SimWindowServer::close);
  onWindow("order-out", &SimWindowServer::orderOut);
  onWindow("order-in", &SimWindowServer::orderIn);
  commands.add("space", "N", [](ScenarioReader& in) -> ScenarioAction {
    const SimWindowServer::SpaceID space = spaceNumber(in, false);
    return [=](ScenarioRun& run) { run.desktop().switchSpace(space); };
  });
  commands.add("send", "W space N|all", [](ScenarioReader& in) -> ScenarioAction {
    const std::string alias = in.alias("window");
    in.keyword("space");
    const SimWindowServer::SpaceID space = spaceNumber(in, true);
    return [=](ScenarioRun& run) {
      run.desktop().windowServer().sendToSpace(numberOf(run, alias), space);
    };
  });
}

void addScreenCommands(ScenarioCommands& commands) {
  commands.add("screen", "X Y W H", [](ScenarioReader& in) -> ScenarioAction {
    const double x = in.number("the screen's x");
    const double y = in.number("the screen's y");
    const double width = in.number("the screen's width");
    const double height = in.number("the screen's height");
    return [=](ScenarioRun& run) {
      run.desktop().windowServer().addScreen(Rect(x, y, width, height));
    };
  });
  commands.add("unplug", "N", [](ScenarioReader& in) -> ScenarioAction {
    const auto* at = in.peek();
    const std::int64_t screen = in.integer("a screen number (1 is the primary)");
    if (screen < 1) in.failAt(at, "a screen number from 1");
    return [=](ScenarioRun& run) {
      if (!run.desktop().windowServer().removeScreen(static_cast<std::size_t>(screen - 1))) {
        throw std::invalid_argument("there is no screen " + std::to_string(screen));
      }
    };
  });
  commands.add("no-screens", "", [](ScenarioReader&) -> ScenarioAction {
    return [](ScenarioRun& run) { run.desktop().windowServer().removeAllScreens(); };
  });
}

void addFaultCommands(ScenarioCommands& commands) {
  commands.add("wsinfo",
               "W drop KEY|KEY=V|not-dictionary|clear (KEY may be kCGWindowBounds.Height)",
               [](ScenarioReader& in) -> ScenarioAction {
                 const std::string alias = in.alias("window");
                 const auto* at = in.peek();
                 std::string key;
                 std::optional<std::string> value;
                 bool drop = false, notDictionary = false, clear = false;
                 if (in.accept("drop")) {
                   drop = true;
                   key = in.word("a description key");
                 } else if (in.accept("not-dictionary")) {
                   notDictionary = true;
                 } else if (in.accept("clear")) {
                   clear = true;
                 } else {
                   const std::string assignment =
                       in.word("`drop KEY`, `KEY=V`, `not-dictionary` or `clear`");
                   const auto equals = assignment.find('=');
                   if (equals == std::string::npos || equals == 0) in.failAt(at, "KEY=V");
                   key = assignment.substr(0, equals);
                   value = assignment.substr(equals + 1);
                 }
                 // "kCGWindowBounds.Height": a key inside the bounds dictionary.
                 std::optional<std::string> boundsKey;
                 const std::string boundsPrefix = std::string(WindowInfoKey::bounds) + ".";
                 if (key.starts_with(boundsPrefix)) boundsKey = key.substr(boundsPrefix.size());
                 return [=](ScenarioRun& run) {
                   auto& server = run.desktop().windowServer();
                   const WindowNumber number = numberOf(run, alias);
                   if (clear) return server.clearDescriptionFaults(number);
                   if (notDictionary) return server.replaceDescription(number, plist::Value{alias});
                   if (boundsKey) {
                     const auto* window = server.window(number);
                     if (window == nullptr) return;
                     // The bounds as they are now, with the one key changed.
                     plist::Dictionary bounds = dictionaryFromRect(window->bounds);
                     if (drop) {
                       bounds.erase(*boundsKey);
                     } else {
                       bounds.insert_or_assign(*boundsKey, faultValue(*value));
                     }
                     return server.setDescriptionValue(number, WindowInfoKey::bounds,
                                                       plist::Value{std::move(bounds)});
                   }
                   if (drop) return server.removeDescriptionKey(number, key);
                   server.setDescriptionValue(number, key, faultValue(*value));
                 };
               });
  commands.add("wsinfo query-fails", "17|16|0|1 [off]", [](ScenarioReader& in) -> ScenarioAction {
    const std::string option = in.choice({"17", "16", "1", "0"});
    const bool fails = !in.accept("off");
    return [=](ScenarioRun& run) {
      run.desktop().windowServer().setQueryFails(static_cast<std::uint32_t>(std::stoul(option)),
                                                 fails);
    };
  });
  commands.add("wsinfo front-without-number", "[off]", [](ScenarioReader& in) -> ScenarioAction {
    const bool on = !in.accept("off");
    return
        [=](ScenarioRun& run) { run.desktop().windowServer().setFrontMostEntryWithoutNumber(on); };
  });
}

void addWindowChecks(ScenarioCommands& commands) {
  const auto onScreenCheck = [&commands](const char* name, bool expected) {
    commands.add(name, "W", [expected](ScenarioReader& in) -> ScenarioAction {
      const std::string alias = in.alias("window");
      return [=](ScenarioRun& run) {
        const auto& server = run.desktop().windowServer();
        const WindowNumber number = numberOf(run, alias);
        if (server.window(number) == nullptr || server.isOnScreen(number) != expected) {
          run.fail(stateOf(server, number));
        }
      };
    });
  };
  onScreenCheck("expect on-screen", true);
  onScreenCheck("expect off-screen", false);
  commands.add("expect closed", "W", [](ScenarioReader& in) -> ScenarioAction {
    const std::string alias = in.alias("window");
    return [=](ScenarioRun& run) {
      const auto& server = run.desktop().windowServer();
      if (server.window(numberOf(run, alias)) != nullptr) {
        run.fail(stateOf(server, numberOf(run, alias)));
      }
    };
  });
  commands.add("expect front", "W", [](ScenarioReader& in) -> ScenarioAction {
    const std::string alias = in.alias("window");
    return [=](ScenarioRun& run) {
      const auto& server = run.desktop().windowServer();
      const auto* window = server.window(numberOf(run, alias));
      // The front-most on-screen window of the window's layer.
      const SimWindowServer::Window* front = nullptr;
      for (const auto& each : server.windows()) {
        if (window != nullptr && each.layer == window->layer && server.isOnScreen(each.number)) {
          front = &each;
          break;
        }
      }
      if (window == nullptr || front != window) run.fail(orderText(server));
    };
  });
  commands.add("expect order", "W W...", [](ScenarioReader& in) -> ScenarioAction {
    std::vector<std::string> aliases{in.alias("window")};
    while (!in.atEnd()) aliases.push_back(in.alias("window"));
    return [=](ScenarioRun& run) {
      const auto& server = run.desktop().windowServer();
      std::size_t next = 0;
      for (const auto& window : server.windows()) {
        if (next < aliases.size() && window.number == numberOf(run, aliases[next])) ++next;
      }
      if (next != aliases.size()) run.fail(orderText(server));
    };
  });
  commands.add("expect tab", "W URL|no-tab", [](ScenarioReader& in) -> ScenarioAction {
    const std::string alias = in.alias("window");
    std::optional<std::string> address;
    if (!in.accept("no-tab")) address = in.word("an address or `no-tab`");
    return [=](ScenarioRun& run) {
      const auto* window = run.desktop().windowServer().window(numberOf(run, alias));
      if (window == nullptr) return run.fail("closed");
      if (window->tab != address) run.fail(window->tab.value_or("no tab"));
    };
  });
  commands.add(
      "expect wsinfo", "17|16|1|0 entries N|nothing", [](ScenarioReader& in) -> ScenarioAction {
        const auto option =
            static_cast<std::uint32_t>(std::stoul(in.choice({"17", "16", "1", "0"})));
        std::optional<std::int64_t> entries;
        if (!in.accept("nothing")) {
          in.keyword("entries");
          entries = in.integer("a number of entries");
        }
        return [=](ScenarioRun& run) {
          const auto list =
              run.desktop().windowServer().copyWindowInfo(option, WindowServer::nullWindow);
          const std::string seen = list ? std::to_string(list->size()) + " entries" : "nothing";
          if (!list != !entries.has_value() ||
              (list && static_cast<std::int64_t>(list->size()) != *entries)) {
            run.fail(seen);
          }
        };
      });
  commands.add("expect screens", "N", [](ScenarioReader& in) -> ScenarioAction {
    const std::int64_t count = in.integer("a number of screens");
    return [=](ScenarioRun& run) {
      const auto frames = run.desktop().windowServer().screenFrames();
      if (static_cast<std::int64_t>(frames.size()) != count) {
        run.fail(std::to_string(frames.size()) + " screens");
      }
    };
  });
}

}  // namespace

void addWindowCommands(ScenarioCommands& commands) {
  addWindowActions(commands);
  addScreenCommands(commands);
  addFaultCommands(commands);
  addWindowChecks(commands);
}

}  // namespace palewick
