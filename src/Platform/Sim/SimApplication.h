#pragma once

// The application object of one simulated copy (see ui::Application). It becomes active through
// the desktop (SimDesktop::activate), so that activation by a call, by a click on one of its
// windows or by a scenario are one path: the desktop's activation hook reaches `becameActive`,
// which posts did-become-active on the application's own notification center. Modal alerts
// and open panels take the answers given beforehand (`answerAlert`, `answerOpenPanel`), in the
// order given, or ask the modal runner (the terminal's person); with neither, the modal throws
// UnansweredModal rather than wait for ever. What happens is kept as a list of events for
// tests. Owned by SimUI; main thread.
//
// Simulator's choices: terminate tells the delegate, then the process quits (its windows close);
// the client's run loop is left to whoever ends the client. At power-off the application
// terminates the same way.

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Platform/Sim/SimClient.h"
#include "Platform/Sim/SimNotificationCenter.h"
#include "Platform/Sim/SimWindow.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/KeyMap.h"
#include "Platform/UI/MenuTracking.h"

namespace palewick {

class SimDesktop;

// A modal session that nobody answered.
class UnansweredModal : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

class SimApplication final : public ui::Application {
 public:
  // What the update framework's stand-in answers a check the person asks for: this machine has
  // no update feed (the check is noted in the desktop's transcript).
  static constexpr std::string_view updatesNotCheckedMessage =
      "Updates are not checked on this machine";
  static constexpr std::string_view updatesNotCheckedInformation =
      "This desktop has no update feed, so nothing was looked up or downloaded.";

  SimApplication(SimDesktop& desktop, SimClient& client, ui::Pasteboard& pasteboard);
  SimApplication(const SimApplication&) = delete;
  SimApplication& operator=(const SimApplication&) = delete;
  ~SimApplication() override;

  void setDelegate(std::weak_ptr<ui::ApplicationDelegate> delegate) override {
    delegate_ = std::move(delegate);
  }
  std::shared_ptr<ui::ApplicationDelegate> delegate() const override { return delegate_.lock(); }
  ActivationPolicy activationPolicy() const override;
  bool setActivationPolicy(ActivationPolicy policy) override;
  void activate() override;
  bool isActive() const override;
  ui::Window* keyWindow() const override;
  NotificationCenter& notificationCenter() override { return *center_; }
  std::shared_ptr<ui::Window> makeWindow(std::function<ui::View()> body) override;
  ui::ModalResponse runModal(const ui::Alert& alert) override;
  ui::ModalResponse runModal(ui::OpenPanel& panel) override;
  // Launching finishes at once, as a task of the caller (the copy's main thread); the desktop's
  // run loop serves the events afterwards. Only the first call launches.
  void run() override;
  bool hasLaunched() const { return launched_; }
  void terminate() override;
  void setMainMenu(std::shared_ptr<ui::Menu> menu) override { mainMenu_ = std::move(menu); }
  std::shared_ptr<ui::Menu> mainMenu() const override { return mainMenu_; }
  ui::StatusBar& statusBar() override { return statusBar_; }
  std::optional<ui::SymbolImage> systemSymbol(std::string_view name,
                                              std::string accessibilityDescription) const override;
  ui::ResponderChain responderChain() override;
  bool respondsTo(std::string_view action) const override { return action == "terminate:"; }
  void perform(std::string_view action, ui::MenuItem* sender) override;

  // Menus as the person works them: the one open now (a status item's or one of the main
  // menu's, at most one at a time).
  ui::MenuTracking& menus() { return menus_; }
  // A click on the status item (the first when several): its menu opens; false without one.
  bool openStatusMenu(std::size_t index = 0);
  // A click on the title of the main menu's item `index` in the menu bar, which shows the main
  // menu while the application is active: that item's submenu opens. False when the
  // application is not active, has no main menu or the item no submenu.
  bool openMainMenu(std::size_t index = 0);
  // The main menu's item whose submenu is open now (at the first level); none when no menu of
  // the menu bar is open.
  std::optional<std::size_t> openMainMenuIndex() const;
  // Command-`key` ("q", "Z"): the open menu first, else the main menu while the application
  // is active; false when no enabled item has it.
  bool performKeyEquivalent(std::string_view key);
  // A key while a menu is open goes to it (arrows move, right and left open and leave a
  // submenu, Return or Space chooses, Escape closes, Command keys are its key equivalents) and
  // is taken; in a menu of the menu bar, right and left where there is no submenu to open or
  // leave open the next or previous menu of the bar. False when no menu is open: the key goes to
  // the key window, and a Command key it does not take to performKeyEquivalent.
  bool performMenuKey(const ui::KeyAction& key);
  // A key the person presses while the application is in front, however it reaches the
  // application (the terminal, a test): to the open menu, which takes every key; the status menu
  // key clicks the status item and the menu bar key opens the main menu's first menu (while the
  // application is active); else to the key window (KeyDispatch), and a Command key it does not
  // take to performKeyEquivalent. Menus are worked on the copy's main thread. False when nothing
  // took the key.
  bool performKey(const ui::KeyAction& key);

  // Runs `work` as a task of the copy's main thread, as the system runs what a person does
  // to the copy's menus, and settles the desktop; what it throws is thrown here. A copy whose
  // run loop is gone (or whose client has ended) runs it at once.
  void onMainThread(const std::function<void()>& work);

  // The simulator's side.
  SimDesktop& desktop() const { return desktop_; }
  SimClient& client() const { return client_; }
  ui::Pasteboard& pasteboard() const { return pasteboard_; }
  ui::MainQueue mainQueue() const;
  bool isTerminated() const { return terminated_; }
  // Every alert run modally, in order.
  const std::vector<ui::Alert>& alerts() const { return alerts_; }
  // The shown and hidden windows not released, front-most first among the shown.
  std::vector<SimWindow*> windows() const;
  SimWindow* window(std::string_view title) const;
  SimWindow* window(SimWindowServer::WindowNumber number) const;

  // Answers for the next modals, used in the order given: an alert's button by its title, an
  // open panel's item (none: cancel). A wrong answer (no such button, an item the panel cannot
  // choose) throws UnansweredModal when the modal opens.
  void answerAlert(std::string button);
  void answerOpenPanel(std::optional<std::filesystem::path> item);
  std::size_t pendingAnswers() const { return answers_.size(); }
  // Asked when no answer was given: an alert (panel null) or a panel (alert null).
  using ModalRunner = std::function<ui::ModalResponse(const ui::Alert*, ui::OpenPanel*)>;
  void setModalRunner(ModalRunner runner) { runner_ = std::move(runner); }

  const std::vector<std::string>& events() const { return events_; }
  void note(std::string event) { events_.push_back(std::move(event)); }

  // Called by SimUI as the process becomes frontmost.
  void becameActive();
  // Called by SimUI as the client ends, however it ends: what the application showed in the menu
  // bar (its open menu, main menu and status items) goes with the process, and the object only
  // answers what it recorded (windows, events, alerts) afterwards.
  void clientEnded();
  bool hasEnded() const { return ended_; }
  const std::shared_ptr<SimProcess>& process() const { return process_; }
  // Called by the windows.
  void windowBecameKey(SimWindow* window) { key_ = window; }
  void windowClosed(SimWindow* window);

 private:
  struct Answer {
    bool forAlert = true;
    std::string button;
    std::optional<std::filesystem::path> item;
  };
  Answer nextAnswer(bool forAlert, const std::string& what);

  SimDesktop& desktop_;
  SimClient& client_;  // gone once the client has ended
  std::shared_ptr<SimProcess> process_;
  ui::Pasteboard& pasteboard_;
  std::weak_ptr<ui::ApplicationDelegate> delegate_;
  std::unique_ptr<SimNotificationCenter> centerImpl_;
  std::unique_ptr<NotificationCenter> center_;
  std::vector<std::shared_ptr<SimWindow>> windows_;
  SimWindow* key_ = nullptr;
  std::deque<Answer> answers_;
  ModalRunner runner_;
  std::vector<std::string> events_;
  std::shared_ptr<ui::Menu> mainMenu_;
  ui::StatusBar statusBar_;
  ui::MenuTracking menus_{[this] { return responderChain(); }};
  std::vector<ui::Alert> alerts_;
  bool launched_ = false;
  bool terminated_ = false;
  bool ended_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace palewick
