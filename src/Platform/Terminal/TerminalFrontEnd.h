#pragma once

// The terminal front end: shows the TerminalScreen through ncursesw and reads the person's keys.
// Each draw hands ncurses only the cells that changed since the last one (ncurses then writes
// its own minimal update; the screen is never cleared), in colors where the terminal has them.
// Keys are read through ncurses, joined and mapped by KeyMap, and carried out on a system prompt
// showing, the running modal, the open menu, a command registered with `addCommand`, the key
// window (KeyDispatch) or the application's main menu (Command is typed as Alt; the help line
// lists the keys). F9 opens the status menu, F10 the first menu of the menu bar while the
// application is active and has a main menu (else the `setMenuBarAction` hook). Modal alerts and
// open panels of the application are run here while the front end lives.
//
// Time: the world's awake time follows the real clock `pace()` times as fast (1: real time; F7
// halves it, F8 doubles it). `run` turns the desktop's run loop in step with it and sleeps in
// ncurses while nothing is due and no key comes. With `paceAdvances`, every other move of the
// world's clocks (a scenario's `advance`) waits for the real clock as well, drawing and carrying
// out the person's keys meanwhile: a key stops the move at the moment it came, so what it does
// runs then, before the rest. Keys that come while a task of the main thread blocks (a hung
// browser) wait until it is free. After a modal, time goes on from where it stood.
//
// The system's prompts are shown as modals on top that do not hold up the main thread, one at a
// time: the automation prompt of each browser the simulated scripting asks about ("Allow" or
// "Don't Allow", answered to SimBrowsers; it goes when a scenario answers it first), and the
// accessibility prompt each time the application asks to be trusted while it is not ("Allow",
// standing in for the person turning the switch on in the system's settings: trust is granted;
// or "Deny"). Main thread.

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
  // Over the terminal `type` (null: $TERM) writing to `out` and reading `in`, showing
  // `application` (null: none yet, see setApplication).
  TerminalFrontEnd(SimDesktop& desktop, SimApplication* application, std::FILE* out, std::FILE* in,
                   const char* type = nullptr);
  TerminalFrontEnd(SimDesktop& desktop, SimApplication& application, std::FILE* out, std::FILE* in,
                   const char* type = nullptr)
      : TerminalFrontEnd(desktop, &application, out, in, type) {}
  TerminalFrontEnd(const TerminalFrontEnd&) = delete;
  TerminalFrontEnd& operator=(const TerminalFrontEnd&) = delete;
  ~TerminalFrontEnd();

  TerminalScreen& screen() { return screen_; }
  int columns() const;
  int rows() const;

  // The copy of the application shown and worked (its windows, menus, status item and modals);
  // null: none (it quit). The application outlives its time here.
  void setApplication(SimApplication* application);
  SimApplication* application() const { return application_; }

  // A command typed as Alt-`key`; listed on the help line. It goes before the key window and the
  // main menu.
  void addCommand(std::string key, std::string title, std::function<void()> action);
  // F10 without a main menu to open.
  void setMenuBarAction(std::function<void()> action) { openMenuBar_ = std::move(action); }
  // Called after each draw before the front end waits (e.g. to tell a test harness).
  void setIdleHook(std::function<void()> hook) { idle_ = std::move(hook); }

  // How many times as fast as real time the world's time passes.
  void setPace(double factor);
  double pace() const { return pace_; }
  // Holds every move of the world's clocks to the real clock (see above) while the front end
  // lives, or stops doing so.
  void paceAdvances(bool on);

  // Composes the screen and hands ncurses the cells that changed; returns how many.
  std::size_t draw();
  // Hands ncurses every cell and has it repaint the whole terminal.
  std::size_t repaint();
  // Carries out one key; false when nothing took it.
  bool handle(const ui::KeyAction& key);
  // Until the application terminates, `stop()` or the end of the terminal's input (a modal
  // then ends as cancelled; Control-C ends it too); the world's time follows the real clock.
  void run();
  void stop() { stopped_ = true; }
  // Whether the application terminated through the person's keys, or the terminal's input ended.
  bool personQuit() const { return personQuit_; }
  bool inputEnded() const { return inputEnded_; }

  // The system prompts waiting for the person, the one showing first.
  struct Prompt {
    enum class Kind { automation, accessibility };
    Kind kind;
    std::string bundleID;  // automation: the browser's
  };
  std::vector<Prompt> prompts() const;

 private:
  struct Curses;
  struct RunningModal;
  struct ShownPrompt;
  std::vector<ui::KeyPress> readKeys(int timeoutMilliseconds);
  void turn(std::optional<int> limitMilliseconds);
  void settle();
  double paced(double awake);
  void handlePending();
  void anchor();
  double realFor(double awake) const;
  double awakeFor(double real) const;
  void writeCell(int x, int y, const TerminalScreen::Frame& frame);
  std::string helpLine() const;
  ui::ModalResponse runModal(const ui::Alert* alert, ui::OpenPanel* panel);
  void updatePrompts();
  void answerPrompt(bool allow);
  void updateMenuBar();
  bool takeMenuKey(const ui::KeyAction& key);

  SimDesktop& desktop_;
  SimApplication* application_;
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
  std::vector<std::unique_ptr<ShownPrompt>> prompts_;
  std::optional<std::vector<std::string>> hostMenus_;
  int accessibilityPromptsSeen_ = 0;
  int emptyReads_ = 0;
  std::vector<ui::KeyPress> pending_;
  bool stopped_ = false;
  bool inputEnded_ = false;
  bool personQuit_ = false;
  bool pacing_ = false;
  bool pacesAdvances_ = false;
  double pace_ = 1;
  double realAnchor_ = 0;
  double awakeAnchor_ = 0;
};

}  // namespace palewick
