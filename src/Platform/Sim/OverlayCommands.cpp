// The scenario commands and checks of the private window-server bridge, the layer runtime and
// what the screens show: making parts of the bridge or the backdrop go missing, injecting
// window-server events, printing the screens as text or writing them as PNG pictures (each with
// its time and the caption in force), and
// checking whether a window looks gray or in color (from the compositor's pixels) and how many
// own windows exist.

#include <cmath>
#include <string>

#include "Platform/Sim/ScenarioCommands.h"
#include "Platform/Sim/SimCompositor.h"
#include "Platform/Sim/SimLayerRuntime.h"
#include "Platform/Sim/SimMenuBar.h"
#include "Platform/Sim/SimOwnWindows.h"
#include "Platform/Sim/SimSkyLight.h"

namespace palewick {

namespace {

using WindowNumber = SimWindowServer::WindowNumber;

// A window alias, or a window number in 0...4294967295.
struct WindowArgument {
  std::string alias;
  WindowNumber number = 0;
  WindowNumber in(ScenarioRun& run) const {
    return alias.empty() ? number : static_cast<WindowNumber>(run[alias]);
  }
};

WindowArgument windowArgument(ScenarioReader& in) {
  const ScenarioToken* next = in.peek();
  if (next != nullptr && !next->quoted && !next->text.empty() &&
      next->text.find_first_not_of("0123456789") == std::string::npos) {
    const std::int64_t number = in.integer("a window number");
    if (number > 0xFFFFFFFF) in.failAt(next, "a window number up to 4294967295");
    return {"", static_cast<WindowNumber>(number)};
  }
  return {in.alias("window"), 0};
}

SimCompositor compositorOf(ScenarioRun& run) {
  return SimCompositor(run.desktop().windowServer(), run.desktop().find<SimOwnWindows>());
}

// What a picture shows: the local time and the caption in force.
std::string pictureCaption(ScenarioRun& run) {
  const auto& caption = run.caption();
  return run.localTime() + (caption.text.empty() ? "" : "  " + caption.text);
}

struct TextLegend {
  bool said = false;
};

std::string percent(double share) { return std::to_string(std::lround(share * 100)) + "%"; }

}  // namespace

void addOverlayCommands(ScenarioCommands& commands) {
  commands.add(
      "skylight", "missing [SYMBOL] | bounds-fail W", [](ScenarioReader& in) -> ScenarioAction {
        if (in.accept("bounds-fail")) {
          const WindowArgument window = windowArgument(in);
          return [=](ScenarioRun& run) {
            run.desktop().find<SimSkyLight>()->setBoundsFail(window.in(run), true);
          };
        }
        in.keyword("missing");
        if (in.atEnd()) {
          return [](ScenarioRun& run) {
            run.desktop().find<SimSkyLight>()->setFrameworkPresent(false);
          };
        }
        const std::string symbol =
            in.choice({WindowServerBridge::mainConnectionID, WindowServerBridge::getWindowBounds,
                       WindowServerBridge::registerNotifyProc,
                       WindowServerBridge::requestNotificationsForWindows});
        return [=](ScenarioRun& run) {
          run.desktop().find<SimSkyLight>()->setSymbolMissing(symbol, true);
        };
      });

  commands.add("backdrop", "missing | not-layer | no-filter | filter-fails-from N",
               [](ScenarioReader& in) -> ScenarioAction {
                 const std::string what =
                     in.choice({"missing", "not-layer", "no-filter", "filter-fails-from"});
                 std::int64_t from = 0;
                 if (what == "filter-fails-from") {
                   const ScenarioToken* at = in.peek();
                   from = in.integer("a call number from 1");
                   if (from < 1) in.failAt(at, "a call number from 1");
                 }
                 return [=](ScenarioRun& run) {
                   SimLayerRuntime& runtime = *run.desktop().find<SimLayerRuntime>();
                   if (what == "missing") runtime.setBackdrop(SimLayerRuntime::Backdrop::missing);
                   if (what == "not-layer")
                     runtime.setBackdrop(SimLayerRuntime::Backdrop::notLayer);
                   if (what == "no-filter") runtime.setFilterClassMissing(true);
                   if (what == "filter-fails-from") {
                     runtime.setFilterFailsFrom(static_cast<std::uint64_t>(from));
                   }
                 };
               });

  commands.add("wsevent", "EVENT W [data none|short]", [](ScenarioReader& in) -> ScenarioAction {
    const ScenarioToken* at = in.peek();
    const std::int64_t event = in.integer("an event number");
    if (event < 0 || event > 0xFFFFFFFF) in.failAt(at, "an event number up to 4294967295");
    const WindowArgument window = windowArgument(in);
    auto data = SimSkyLight::EventData::windowNumber;
    if (in.accept("data")) {
      data = in.choice({"none", "short"}) == "none" ? SimSkyLight::EventData::none
                                                    : SimSkyLight::EventData::threeBytes;
    }
    return [=](ScenarioRun& run) {
      run.desktop().find<SimSkyLight>()->inject(static_cast<std::uint32_t>(event), window.in(run),
                                                data);
    };
  });

  // A picture carries its time and the caption in force; the text pictures' legend comes once,
  // before the first.
  commands.add("show", "", [](ScenarioReader&) -> ScenarioAction {
    return [](ScenarioRun& run) {
      std::ostream& out = run.pictures();
      if (auto& legend = run.state<TextLegend>(); !legend.said) {
        out << SimCompositor::textLegend();
        legend.said = true;
      }
      out << "\n" << pictureCaption(run) << "\n" << compositorOf(run).renderText();
    };
  });

  commands.add("picture", "FILE.png", [](ScenarioReader& in) -> ScenarioAction {
    const ScenarioToken* at = in.peek();
    const std::string path = in.word("a file name ending in .png");
    if (path.size() < 5 || path.substr(path.size() - 4) != ".png") {
      in.failAt(at, "a file name ending in .png");
    }
    return [=](ScenarioRun& run) {
      const SimCompositor::Decoration decoration{SimMenuBar::of(run.desktop()),
                                                 pictureCaption(run)};
      if (!compositorOf(run).writePng(path, decoration)) run.fail("could not write " + path);
    };
  });

  // Gray: every pixel the window shows is gray; in color: none is.
  auto looksCheck = [&commands](const std::string& name, bool gray) {
    commands.add(name, "W", [gray](ScenarioReader& in) -> ScenarioAction {
      const WindowArgument window = windowArgument(in);
      return [=](ScenarioRun& run) {
        const SimCompositor compositor = compositorOf(run);
        const WindowNumber number = window.in(run);
        std::size_t visible = 0;
        for (const auto& picture : compositor.composite()) {
          for (const WindowNumber painted : picture.windows) visible += painted == number ? 1 : 0;
        }
        if (visible == 0) return run.fail("the window shows no pixel");
        const double share = compositor.grayShare(number);
        if (gray ? share < 1.0 : share > 0.0) run.fail("gray " + percent(share) + " of its pixels");
      };
    });
  };
  looksCheck("expect gray", true);
  looksCheck("expect color", false);

  commands.add("expect overlays", "N", [](ScenarioReader& in) -> ScenarioAction {
    const ScenarioToken* at = in.peek();
    const std::int64_t count = in.integer("a count");
    if (count < 0) in.failAt(at, "a count from 0");
    return [=](ScenarioRun& run) {
      const auto own = run.desktop().find<SimOwnWindows>()->all();
      if (static_cast<std::int64_t>(own.size()) != count) {
        run.fail(std::to_string(own.size()) + " own windows");
      }
    };
  });
}

}  // namespace palewick
