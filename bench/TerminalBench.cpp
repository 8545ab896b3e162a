// The bytes the terminal front end writes for one keystroke in a text field, against a full
// repaint of the same screen: an 80 by 24 terminal (xterm-256color) showing two browser windows
// and a window with a text field, written to a file through ncurses. The counter `bytes` is per
// keystroke.
//
// Also what a reading of the gray controller costs in the `palewick` program when it changes no
// cell: the application with its 200 rules and its settings window open, one browser with one
// window, the compositor's picture on a 189 by 63 terminal. Each iteration is one reading
// (5 s of the world's time, the settings window redrawn after it as every reading does), alone,
// then shown on the terminal (the window laid out and rendered again, nothing composited, nothing
// written), then with the screen composed anew as every reading did before; and the same without
// the settings window, where the reading changes nothing the terminal shows.

#include <benchmark/benchmark.h>

#include <clocale>
#include <cstdio>

#include "BenchRules.h"
#include "PalewickApp/GrayController.h"
#include "PalewickApp/SettingsWindow.h"
#include "PalewickCore/RuleStore.h"
#include "Platform/Sim/SimBrowsers.h"
#include "Platform/Sim/SimCompositor.h"
#include "Platform/Sim/SimOwnWindows.h"
#include "Platform/Sim/SimUI.h"
#include "Platform/Sim/Terminal/CompositorPicture.h"
#include "Platform/Sim/Terminal/TerminalFrontEnd.h"
#include "Platform/UI/Observable.h"

namespace palewick {
namespace {

class Model : public ui::ObservableObject {
 public:
  ui::Published<std::string> host{*this, ""};
};

struct Bench {
  SimDesktop desktop;
  SimClient& client = desktop.addClient();
  SimApplication& app = SimUI::of(desktop).application(client);
  Model model;
  std::shared_ptr<ui::Window> window;
  std::FILE* out = std::tmpfile();
  std::FILE* in = std::tmpfile();
  std::unique_ptr<TerminalFrontEnd> front;

  Bench() {
    std::setlocale(LC_ALL, "C.UTF-8");
    desktop.windowServer().addScreen(TerminalScreen::screenFrame(80, 24));
    SimDesktop::Launch launch;
    launch.bundleIdentifier = "com.apple.Safari";
    launch.name = "Safari";
    const auto browser = desktop.launch(launch);
    desktop.windowServer().open({.ownerPID = browser->processIdentifier(),
                                 .bounds = {0, 16, 480, 240},
                                 .title = "News",
                                 .tab = "https://news.example/"});
    desktop.windowServer().open({.ownerPID = browser->processIdentifier(),
                                 .bounds = {240, 128, 400, 224},
                                 .title = "Mail",
                                 .tab = "https://mail.example/"});
    window = app.makeWindow([this] {
      using namespace ui;
      return form({section("New site", {textField("Site", model.host.binding(), "example.com"),
                                        toggle("Count opens", Binding<bool>::constant(true)),
                                        button("Add", [] {})})})
          .frame(400, 160);
    });
    window->contentView().observe(model);
    window->setTitle("Add a Site");
    window->center();
    app.activate();
    window->makeKeyAndOrderFront();
    desktop.settle();
    front = std::make_unique<TerminalFrontEnd>(desktop, app, out, in, "xterm-256color");
    front->draw();
    front->handle({ui::KeyAction::Verb::focusNext, ""});
    desktop.settle();
    front->draw();
  }
  ~Bench() {
    front.reset();
    std::fclose(out);
    std::fclose(in);
  }
  long written() {
    std::fflush(out);
    return std::ftell(out);
  }
  void key(const ui::KeyAction& action) {
    front->handle(action);
    desktop.settle();
  }
};

// Types a letter and deletes it again: two keystrokes per iteration, each drawn.
void keystrokeInATextField(benchmark::State& state, bool fullRepaint) {
  Bench bench;
  long bytes = 0;
  std::int64_t keystrokes = 0;
  for (auto _ : state) {
    for (const auto& action : {ui::KeyAction{ui::KeyAction::Verb::insertText, "n"},
                               ui::KeyAction{ui::KeyAction::Verb::deleteBackward, ""}}) {
      const long before = bench.written();
      bench.key(action);
      if (fullRepaint) {
        bench.front->repaint();
      } else {
        bench.front->draw();
      }
      bytes += bench.written() - before;
      ++keystrokes;
    }
  }
  state.counters["bytes"] = static_cast<double>(bytes) / static_cast<double>(keystrokes);
}

void changedCellsOnly(benchmark::State& state) { keystrokeInATextField(state, false); }
void fullRepaint(benchmark::State& state) { keystrokeInATextField(state, true); }

struct ReadingWorld {
  SimDesktop desktop;
  SimClient* client = nullptr;
  std::unique_ptr<GrayController> controller;
  std::unique_ptr<SettingsWindow> settings;
  std::FILE* out = std::tmpfile();
  std::FILE* in = std::tmpfile();
  std::unique_ptr<TerminalFrontEnd> front;
  std::unique_ptr<SimCompositor> compositor;
  std::unique_ptr<CompositorPicture> picture;

  explicit ReadingWorld(bool withSettings) {
    std::setlocale(LC_ALL, "C.UTF-8");
    desktop.start(Date(763'290'000), 7200, "Europe/Berlin");
    desktop.windowServer().addScreen(TerminalScreen::screenFrame(189, 63));
    desktop.files().createFolder("/data");
    desktop.install("com.google.Chrome", "Google Chrome");
    desktop.find<SimBrowsers>()->setPermission("com.google.Chrome",
                                               SimBrowsers::Permission::allowed);
    SimDesktop::Launch launch;
    launch.bundleIdentifier = "com.google.Chrome";
    launch.launchedSecondsAgo = 600;
    const auto pid = desktop.launch(launch)->processIdentifier();
    desktop.windowServer().open(
        {.ownerPID = pid, .bounds = Rect(40, 60, 760, 520), .tab = "https://www.site20.example/"});
    desktop.settle();
    client = &desktop.addClient();
    SimApplication& application = SimUI::of(desktop).application(*client);
    client->services().runLoop.afterDelay(0, [this, &application, withSettings] {
      PlatformServices& services = client->services();
      RuleStore store("/data", services.files, services.log);
      store.save(bench::busyRules());
      controller = std::make_unique<GrayController>(services, std::move(store));
      if (withSettings) {
        settings = std::make_unique<SettingsWindow>(*controller, services, application);
      }
      controller->start();
      if (settings) settings->show();
    });
    desktop.settle();
    desktop.advance(1);
    front = std::make_unique<TerminalFrontEnd>(desktop, application, out, in, "xterm-256color");
    compositor =
        std::make_unique<SimCompositor>(desktop.windowServer(), desktop.find<SimOwnWindows>());
    picture = std::make_unique<CompositorPicture>(*compositor);
    front->screen().setDesktopPicture(picture.get());
    front->draw();
  }
  ~ReadingWorld() {
    front.reset();
    settings.reset();
    controller.reset();
    std::fclose(out);
    std::fclose(in);
  }
  long written() {
    std::fflush(out);
    return std::ftell(out);
  }
};

enum class Shown { nowhere, onTheTerminal, composedAnew };

void readings(benchmark::State& state, Shown shown, bool withSettings = true) {
  ReadingWorld world(withSettings);
  const long before = world.written();
  std::size_t handed = 0;
  for (auto _ : state) {
    world.desktop.advance(5);
    if (shown == Shown::onTheTerminal) handed += world.front->draw();
    if (shown == Shown::composedAnew) {
      benchmark::DoNotOptimize(world.compositor->composite());
      benchmark::DoNotOptimize(world.front->screen().compose(189, 63));
    }
  }
  const auto iterations = static_cast<double>(state.iterations());
  state.counters["bytes"] = static_cast<double>(world.written() - before) / iterations;
  state.counters["cells"] = static_cast<double>(handed) / iterations;
}

void readingAlone(benchmark::State& state) { readings(state, Shown::nowhere); }
void readingShownOnTheTerminal(benchmark::State& state) { readings(state, Shown::onTheTerminal); }
void readingComposedAnew(benchmark::State& state) { readings(state, Shown::composedAnew); }
// Without the settings window: only the status item shows what a reading may change.
void readingAloneStatusItemOnly(benchmark::State& state) { readings(state, Shown::nowhere, false); }
void readingShownStatusItemOnly(benchmark::State& state) {
  readings(state, Shown::onTheTerminal, false);
}

BENCHMARK(changedCellsOnly);
BENCHMARK(fullRepaint);
BENCHMARK(readingAlone)->Unit(benchmark::kMicrosecond);
BENCHMARK(readingShownOnTheTerminal)->Unit(benchmark::kMicrosecond);
BENCHMARK(readingComposedAnew)->Unit(benchmark::kMicrosecond);
BENCHMARK(readingAloneStatusItemOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(readingShownStatusItemOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace palewick
