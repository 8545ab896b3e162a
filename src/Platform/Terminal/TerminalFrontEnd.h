#pragma once

// The terminal front end: shows the TerminalScreen through ncursesw and reads the person's keys.
// Each draw hands ncurses only the cells that changed since the last one (ncurses then writes
// its own minimal update; the screen is never cleared), in colors where the terminal has them.
// Keys are read through ncurses, joined and mapped by KeyMap, and carried out on the key window
// (KeyDispatch), the running modal, or a command registered with `addCommand` (Command is typed
// as Alt; the help line lists the keys). `run` turns the desktop's run loop in step with the
// real clock and sleeps in ncurses while nothing is due and no key comes. Modal alerts and open
// panels of the application are run here while the front end lives. Main thread.

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Sim/SimApplication.h"
#include "Platform/Sim/SimDesktop.h"
#include "Platform/Terminal/TerminalScreen.h"
#include "Platform/UI/KeyMap.h"

namespace palewick {

class TerminalFrontEnd {
 public:
  // Over the terminal `type` (null: $TERM) writing to `out` and reading `in`.
  TerminalFrontEnd(SimDesktop& desktop, SimApplication& application, std::FILE* out, std::FILE* in,
                   const char* type = nullptr);
  TerminalFrontEnd(const TerminalFrontEnd&) = delete;
  TerminalFrontEnd& operator=(const TerminalFrontEnd&) = delete;
  ~TerminalFrontEnd();

  TerminalScreen& screen() { return screen_; }
  int columns() const;
  int rows() const;

  // A command typed as Alt-`key` (a menu's key equivalent); listed on the help line.
  void addCommand(std::string key, std::string title, std::function<void()> action);
  // F10: the menu bar (the main menu, once it exists).
  void setMenuBarAction(std::function<void()> action) { openMenuBar_ = std::move(action); }
  // Called after each draw once nothing more is due (e.g. to tell a test harness).
  void setIdleHook(std::function<void()> hook) { idle_ = std::move(hook); }

  // Composes the screen and hands ncurses the cells that changed; returns how many.
  std::size_t draw();
  // Hands ncurses every cell and has it repaint the whole terminal.
  std::size_t repaint();
  // Carries out one key; false when nothing took it.
  bool handle(const ui::KeyAction& key);
  // Until the application terminates, `stop()` or the end of the terminal's input (a modal
  // then ends as cancelled); the world's time follows the real clock.
  void run();
  void stop() { stopped_ = true; }

 private:
  struct Curses;
  struct RunningModal;
  std::vector<ui::KeyPress> readKeys(int timeoutMilliseconds);
  void turn(std::optional<int> limitMilliseconds);
  void settle();
  void writeCell(int x, int y, const TerminalScreen::Frame& frame);
  std::string helpLine() const;
  ui::ModalResponse runModal(const ui::Alert* alert, ui::OpenPanel* panel);

  SimDesktop& desktop_;
  SimApplication& application_;
  TerminalScreen screen_;
  std::unique_ptr<Curses> curses_;
  std::optional<TerminalScreen::Frame> shown_;
  struct Command {
    std::string title;
    std::function<void()> action;
  };
  std::map<std::string, Command> commands_;
  std::vector<std::string> commandOrder_;
  std::function<void()> openMenuBar_;
  std::function<void()> idle_;
  RunningModal* modal_ = nullptr;
  bool stopped_ = false;
  bool inputEnded_ = false;
  double realStart_ = 0;
  double uptimeStart_ = 0;
};

}  // namespace palewick
