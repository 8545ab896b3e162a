#pragma once

// The terminal front end: shows the TerminalScreen through ncursesw and reads the person's keys.
// Each draw hands ncurses only the cells that changed since the last one (ncurses then writes
// its own minimal update; the screen is never cleared), in colors where the terminal has them.
// Keys are read through ncurses, joined and mapped by KeyMap, and carried out on a system prompt
// showing (SystemPrompts), the running modal, a command registered with `addCommand` (while no
// menu is open), or the application (SimApplication::performKey: the open menu, F9 the status
// menu, F10 the main menu, the key window, the main menu's key equivalents; Command is typed as
// Alt; the help line lists the keys); F10 without a main menu runs the `setMenuBarAction` hook.
// Modal alerts and open panels of the application are run here while the front end lives.
//
// The key line names the keys that work now: how to open the settings and quit (the platform's
// Command-, and Command-Q, typed as Alt), F7/F8 while a scenario plays (the pacer holds the
// clocks), Shift-arrows where the screens are larger than the terminal; a Command key that does
// nothing says so there for a moment. Without a running application the menu bar says so. A draw
// after which no cell would change (a reading that changed nothing shown) composes nothing and
// writes nothing.
//
// Time: the world follows the real clock through the front end's RealTimePacer (F7 halves its
// pace, F8 doubles it), with the front end as the person it waits with: while the world waits
// the front end draws and reads keys. `run` turns the desktop's run loop in step with the real
// clock and sleeps in ncurses while nothing is due and no key comes. Keys that come while a
// task of the main thread blocks (a hung browser) wait until it is free. After a modal, time
// goes on from where it stood. Main thread.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Sim/RealTimePacer.h"
#include "Platform/Sim/SimApplication.h"
#include "Platform/Sim/SimDesktop.h"
#include "Platform/Sim/Terminal/PrivacyPane.h"
#include "Platform/Sim/Terminal/SystemPrompts.h"
#include "Platform/Sim/Terminal/TerminalModal.h"
#include "Platform/Sim/Terminal/TerminalScreen.h"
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

  // A command typed as Alt-`key`; listed on the help line. It goes before the application.
  void addCommand(const std::string& key, std::string title, std::function<void()> action);
  // F10 without a main menu to open.
  void setMenuBarAction(std::function<void()> action) { openMenuBar_ = std::move(action); }

  // The world's pace; holding the world's clocks to it makes every scenario's move wait with the
  // person.
  RealTimePacer& pacer() { return pacer_; }

  // Composes the screen and hands ncurses the cells that changed; returns how many.
  std::size_t draw();
  // Hands ncurses every cell and has it repaint the whole terminal.
  std::size_t repaint();
  // Carries out one key; false when nothing took it.
  bool handle(const ui::KeyAction& key);
  // Between two steps of a scenario: carries out the keys the person has typed so far, without
  // waiting for more, and draws what they did, so that the person goes before the next step.
  void betweenSteps();
  // Until the application terminates, `stop()` or the end of the terminal's input (a modal
  // then ends as cancelled; Control-C ends it too); the world's time follows the real clock.
  void run();
  void stop() { stopped_ = true; }
  // Whether the application terminated through the person's keys, or the terminal's input ended.
  bool personQuit() const { return personQuit_; }
  bool inputEnded() const { return inputEnded_; }
  // Whether the person has pressed a key other than the pace keys (F7, F8) and Control-C: from
  // then on the world is no longer the scenario's alone.
  bool personActed() const { return personActed_; }

  // The system prompts waiting for the person, the one showing first.
  std::vector<SystemPrompts::Prompt> prompts() const { return prompts_.list(); }

  // Shows an alert (`panel` null) or an open panel (`alert` null) over the screen until the
  // person answers it; cancelled when the input ends or at stop(). The shown application's
  // modals come here by themselves; the host brings those of a copy not shown (one that ends
  // during its start-up).
  ui::ModalResponse runModal(const ui::Alert* alert, ui::OpenPanel* panel);

 private:
  struct Curses;
  class Waiting;
  std::vector<ui::KeyPress> readKeys(int timeoutMilliseconds);
  void turn();
  bool mainThreadFree() const;
  void handlePending();
  void writeCell(int x, int y, const TerminalScreen::Frame& frame);
  // A system prompt, an alert or panel, or the system's privacy settings takes the keys.
  bool modalTakesKeys() const;
  std::string helpLine() const;
  std::string windowKeys() const;
  std::string askingName() const;
  std::vector<std::int64_t> stamp() const;
  void note(std::string text);
  void updateMenuBar();

  SimDesktop& desktop_;
  SimApplication* application_;
  TerminalScreen screen_;
  std::unique_ptr<Curses> curses_;
  RealTimePacer pacer_;
  std::unique_ptr<Waiting> waiting_;
  SystemPrompts prompts_;
  std::unique_ptr<PrivacyPane> privacy_;
  std::optional<TerminalScreen::Frame> shown_;
  // What the last draw showed, to draw nothing while nothing changed: the keys and steps since
  // (`dirty_`), the window server's changes and what else the cells come from.
  bool dirty_ = true;
  std::uint64_t serverChanges_ = 0;
  ObserverToken serverWatch_;
  std::vector<std::int64_t> shownStamp_;
  MenuBar shownBar_;
  std::string shownHelp_;
  // A line the key line shows for a moment (a Command key that does nothing), until `noteUntil_`
  // on the real clock.
  std::string note_;
  double noteUntil_ = 0;
  std::string applicationName_ = "Palewick";
  struct Command {
    std::string title;
    std::function<void()> action;
  };
  std::map<std::string, Command> commands_;
  std::vector<std::string> commandOrder_;
  std::function<void()> openMenuBar_;
  TerminalModal* modal_ = nullptr;
  std::optional<std::vector<std::string>> hostMenus_;
  int emptyReads_ = 0;
  std::vector<ui::KeyPress> pending_;
  bool stopped_ = false;
  bool inputEnded_ = false;
  bool personQuit_ = false;
  bool personActed_ = false;
};

}  // namespace palewick
