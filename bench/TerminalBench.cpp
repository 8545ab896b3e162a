// The bytes the terminal front end writes for one keystroke in a text field, against a full
// repaint of the same screen: an 80 by 24 terminal (xterm-256color) showing two browser windows
// and a window with a text field, written to a file through ncurses. The counter `bytes` is per
// keystroke.

#include <benchmark/benchmark.h>

#include <clocale>
#include <cstdio>

#include "Platform/Sim/SimUI.h"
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

BENCHMARK(changedCellsOnly);
BENCHMARK(fullRepaint);

}  // namespace
}  // namespace palewick
