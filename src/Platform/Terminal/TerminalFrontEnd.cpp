#include "Platform/Terminal/TerminalFrontEnd.h"

#include <ncursesw/curses.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "Platform/Sim/SimAccessibility.h"
#include "Platform/Sim/SimBrowsers.h"
#include "Platform/UI/KeyDispatch.h"

namespace palewick {

namespace {

double realSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

enum Pair : short { accentPair = 8, destructivePair = 9 };

constexpr wint_t controlC = 3;

// The wide characters of one cluster, ended by a zero.
std::vector<wchar_t> wide(const std::string& text) {
  std::vector<wchar_t> out;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  int32_t i = 0;
  while (i < length && out.size() < CCHARW_MAX) {
    UChar32 c = 0;
    U8_NEXT(bytes, i, length, c);
    out.push_back(c < 0 ? static_cast<wchar_t>(0xFFFD) : static_cast<wchar_t>(c));
  }
  if (out.empty()) out.push_back(L' ');
  out.push_back(0);
  return out;
}

}  // namespace

struct TerminalFrontEnd::Curses {
  SCREEN* screen = nullptr;
  bool colors = false;
};

struct TerminalFrontEnd::RunningModal {
  std::unique_ptr<ui::HostingView> view;
  Size contentSize;
  std::string title;
  std::optional<ui::ModalResponse> result;
  ui::ModalResponse cancelResponse = ui::ModalResponses::cancel;

  // An alert's layout: the message, the informative text, the buttons in a row (the first the
  // default one); each button ends the modal with its response from alertFirstButtonReturn.
  void dialog(const std::string& message, const std::string& informative,
              const std::vector<std::string>& buttons) {
    std::vector<ui::View> row;
    for (size_t i = 0; i < buttons.size(); ++i) {
      const auto response =
          ui::ModalResponses::alertFirstButtonReturn + static_cast<ui::ModalResponse>(i);
      auto b = ui::button(buttons[i], [this, response] { result = response; });
      if (i == 0) b = std::move(b).keyboardShortcutDefaultAction();
      row.push_back(std::move(b));
    }
    auto shared = std::make_shared<std::vector<ui::View>>(std::move(row));
    view = std::make_unique<ui::HostingView>(
        [message, informative, shared] {
          using namespace ui;
          return vstack(HorizontalAlignment::leading, 16,
                        {text(message).bold(), text(informative),
                         hstack(VerticalAlignment::center, 16, *shared)})
              .padding(EdgeInsets{0, 16, 0, 16})
              .frame(Frame{.width = 320});
        },
        ui::MainQueue{});
  }

  void prepare() {
    view->redraw();
    contentSize = view->fittingSize({});
    view->layout(contentSize);
    view->focusNext();
  }

  // One key; false when nothing took it.
  bool handle(const ui::KeyAction& key) {
    view->layout(contentSize);
    if (key.verb == ui::KeyAction::Verb::cancel) {
      result = cancelResponse;
      return true;
    }
    const bool done = ui::KeyDispatch::perform(*view, contentSize, key);
    view->redraw();
    return done;
  }
};

struct TerminalFrontEnd::ShownPrompt {
  Prompt prompt;
  RunningModal modal;
};

TerminalFrontEnd::TerminalFrontEnd(SimDesktop& desktop, SimApplication* application, std::FILE* out,
                                   std::FILE* in, const char* type)
    : desktop_(desktop),
      application_(nullptr),
      screen_(desktop, nullptr),
      curses_(std::make_unique<Curses>()) {
  curses_->screen = newterm(type, out, in);
  if (!curses_->screen) throw std::runtime_error("the terminal cannot be used");
  set_term(curses_->screen);
  // Control-C comes as a key (the person breaking off), not as a signal that would leave the
  // terminal as ncurses set it.
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  set_escdelay(25);
  curs_set(0);
  if (has_colors()) {
    start_color();
    use_default_colors();
    curses_->colors = true;
    const short backgrounds[] = {COLOR_BLUE,    COLOR_GREEN, COLOR_CYAN,
                                 COLOR_MAGENTA, COLOR_RED,   COLOR_YELLOW};
    for (short i = 0; i < TerminalScreen::appColors; ++i) {
      init_pair(static_cast<short>(TerminalScreen::firstAppColor + i), COLOR_WHITE, backgrounds[i]);
    }
    if (COLORS >= 256) {
      init_pair(TerminalScreen::gray, 234, 248);
    } else {
      init_pair(TerminalScreen::gray, COLOR_BLACK, COLOR_WHITE);
    }
    init_pair(accentPair, COLOR_CYAN, -1);
    init_pair(destructivePair, COLOR_RED, -1);
  }
  setApplication(application);
  if (const auto* accessibility = desktop_.find<SimAccessibility>()) {
    accessibilityPromptsSeen_ = accessibility->prompts();
  }
  anchor();
}

TerminalFrontEnd::~TerminalFrontEnd() {
  paceAdvances(false);
  setApplication(nullptr);
  set_term(curses_->screen);
  endwin();
  delscreen(curses_->screen);
}

int TerminalFrontEnd::columns() const { return COLS; }
int TerminalFrontEnd::rows() const { return LINES; }

void TerminalFrontEnd::setApplication(SimApplication* application) {
  if (application_ == application) return;
  if (application_) application_->setModalRunner(nullptr);
  application_ = application;
  screen_.setApplication(application);
  if (application_) {
    application_->setModalRunner(
        [this](const ui::Alert* alert, ui::OpenPanel* panel) { return runModal(alert, panel); });
  }
}

void TerminalFrontEnd::addCommand(std::string key, std::string title,
                                  std::function<void()> action) {
  if (!commands_.contains(key)) commandOrder_.push_back(key);
  commands_[key] = {std::move(title), std::move(action)};
}

void TerminalFrontEnd::setPace(double factor) {
  anchor();
  pace_ = std::clamp(factor, 1.0 / 64, 1e6);
}

void TerminalFrontEnd::paceAdvances(bool on) {
  if (on == pacesAdvances_) return;
  pacesAdvances_ = on;
  if (on) {
    desktop_.clocks().setPacer([this](double awake) { return paced(awake); });
  } else {
    desktop_.clocks().setPacer(nullptr);
  }
}

void TerminalFrontEnd::anchor() {
  realAnchor_ = realSeconds();
  awakeAnchor_ = desktop_.clocks().awake();
}

double TerminalFrontEnd::realFor(double awake) const {
  return realAnchor_ + (awake - awakeAnchor_) / pace_;
}

double TerminalFrontEnd::awakeFor(double real) const {
  return awakeAnchor_ + (real - realAnchor_) * pace_;
}

std::string TerminalFrontEnd::helpLine() const {
  if (!prompts_.empty() || modal_) return "Tab focus  Space press  Return default  Esc cancel";
  if (application_ && application_->menus().isOpen()) {
    if (application_->openMainMenuIndex()) {
      return "Up/Down move  Right/Left submenu or next menu  Return choose  Esc close";
    }
    return "Up/Down move  Right/Left submenu  Return choose  Esc close";
  }
  // The commands first: a narrow terminal cuts the line at its end.
  std::string line;
  for (const auto& key : commandOrder_) line += "Alt-" + key + " " + commands_.at(key).title + "  ";
  const bool mainMenu = application_ && application_->mainMenu() && application_->isActive();
  if (mainMenu || openMenuBar_) line += "F10 menus  ";
  if (application_ && !application_->statusBar().items().empty()) line += "F9 status menu  ";
  if (pacesAdvances_ || pace_ != 1) {
    std::ostringstream pace;
    pace << pace_;
    line += "F7/F8 slower/faster (x" + pace.str() + ")  ";
  }
  return line +
         "Tab/S-Tab focus  Space press  Return submit  Esc cancel  Arrows step  PgUp/PgDn scroll";
}

void TerminalFrontEnd::writeCell(int x, int y, const TerminalScreen::Frame& frame) {
  const auto& cell = frame.cells.at(x, y);
  if (cell.width == 0) return;
  const auto& a = cell.attributes;
  attr_t attributes = A_NORMAL;
  if (a.bold || a.focused) attributes |= A_BOLD;
  if (a.underline || a.focused) attributes |= A_UNDERLINE;
  if (a.reverse) attributes |= A_REVERSE;
  if (a.disabled || a.foreground == ui::ForegroundStyle::secondary) attributes |= A_DIM;
  short pair = 0;
  if (curses_->colors) {
    pair = static_cast<short>(frame.color(x, y));
    if (pair == 0 && a.destructive) pair = destructivePair;
    if (pair == 0 && a.accent) pair = accentPair;
  }
  const auto text = wide(cell.text);
  cchar_t c;
  setcchar(&c, text.data(), attributes, pair, nullptr);
  mvwadd_wch(stdscr, y, x, &c);
}

void TerminalFrontEnd::updateMenuBar() {
  MenuBar bar = screen_.menuBar();
  bar.open.reset();
  bar.statusItem.clear();
  const bool live = application_ && !application_->isTerminated();
  if (live) {
    if (const auto& items = application_->statusBar().items(); !items.empty()) {
      // The status item's button: its image as a token with its description, or an empty
      // button without one.
      const auto& button = items.front()->button();
      bar.statusItem =
          button.image ? "[" + button.image->accessibilityDescription + "]" : std::string("[ ]");
    }
  }
  const auto menu = live ? application_->mainMenu() : nullptr;
  if (menu) {
    if (!hostMenus_) hostMenus_ = bar.menus;
    bar.menus.clear();
    if (application_->isActive()) {
      // The main menu's titles: the first is the application's menu, under the application's
      // name; the others are their submenus' titles (else the items').
      const auto& items = menu->items();
      for (std::size_t i = 0; i < items.size(); ++i) {
        const auto& submenu = items[i]->submenu();
        if (i == 0) {
          bar.menus.push_back(
              application_->client().process()
                  ? application_->client().process()->localizedName().value_or("Palewick")
                  : std::string("Palewick"));
        } else {
          bar.menus.push_back(submenu && !submenu->title().empty() ? submenu->title()
                                                                   : items[i]->title());
        }
      }
      bar.open = application_->openMainMenuIndex();
    } else if (const auto front = desktop_.workspace().frontmostApplication()) {
      // Another application's menus: only its name.
      bar.menus.push_back(front->localizedName().value_or(""));
    }
  } else if (hostMenus_) {
    bar.menus = *hostMenus_;
  }
  screen_.setMenuBar(std::move(bar));
}

std::size_t TerminalFrontEnd::draw() {
  set_term(curses_->screen);
  updatePrompts();
  screen_.setHelpLine(helpLine());
  updateMenuBar();
  screen_.setOpenMenus(application_ ? &application_->menus() : nullptr);
  if (modal_) {
    screen_.setModal(TerminalScreen::Modal{modal_->view.get(), modal_->contentSize, modal_->title});
  } else {
    screen_.setModal(std::nullopt);
  }
  if (!prompts_.empty()) {
    const auto& modal = prompts_.front()->modal;
    screen_.setSystemModal(TerminalScreen::Modal{modal.view.get(), modal.contentSize, modal.title});
  } else {
    screen_.setSystemModal(std::nullopt);
  }
  auto frame = screen_.compose(COLS, LINES);
  const bool same = shown_ && shown_->cells.columns() == frame.cells.columns() &&
                    shown_->cells.rows() == frame.cells.rows();
  std::size_t handed = 0;
  for (int y = 0; y < frame.cells.rows(); ++y) {
    for (int x = 0; x < frame.cells.columns(); ++x) {
      if (frame.cells.at(x, y).width == 0) continue;  // the right half of a wide cluster
      if (same && shown_->cells.at(x, y) == frame.cells.at(x, y) &&
          shown_->color(x, y) == frame.color(x, y) &&
          (frame.cells.at(x, y).width == 1 ||
           (shown_->cells.at(x + 1, y) == frame.cells.at(x + 1, y)))) {
        continue;
      }
      writeCell(x, y, frame);
      ++handed;
    }
  }
  wnoutrefresh(stdscr);
  doupdate();
  shown_ = std::move(frame);
  return handed;
}

std::size_t TerminalFrontEnd::repaint() {
  set_term(curses_->screen);
  shown_.reset();
  clearok(curscr, TRUE);
  return draw();
}

std::vector<ui::KeyPress> TerminalFrontEnd::readKeys(int timeoutMilliseconds) {
  set_term(curses_->screen);
  std::vector<ui::KeyPress> keys;
  wtimeout(stdscr, timeoutMilliseconds);
  wint_t c = 0;
  const double start = realSeconds();
  int got = wget_wch(stdscr, &c);
  if (got == ERR) {
    // A read that waits for ever and still gets nothing, or reads that keep coming back empty
    // long before their time: the terminal's input has ended.
    const double early = timeoutMilliseconds / 1000.0 / 2;
    if (timeoutMilliseconds > 0 && realSeconds() - start < early) {
      if (++emptyReads_ >= 3) inputEnded_ = true;
    } else {
      emptyReads_ = 0;
    }
    if (timeoutMilliseconds < 0) inputEnded_ = true;
  } else {
    emptyReads_ = 0;
  }
  while (got != ERR) {
    if (got != KEY_CODE_YES && c == controlC) {
      inputEnded_ = true;
      break;
    }
    keys.push_back({static_cast<std::uint32_t>(c), got == KEY_CODE_YES});
    wtimeout(stdscr, 0);
    got = wget_wch(stdscr, &c);
  }
  return keys;
}

void TerminalFrontEnd::settle() {
  const double now = desktop_.clocks().awake();
  // The world's clocks ahead of the real clock (started anew): time goes on from where they are.
  if (realFor(now) > realSeconds() + 0.5) anchor();
  const double target = awakeFor(realSeconds());
  // The front end's own move waits for nothing.
  const bool saved = std::exchange(pacing_, true);
  if (target > now) {
    desktop_.advance(target - now);
  } else {
    desktop_.settle();
  }
  pacing_ = saved;
}

double TerminalFrontEnd::paced(double awake) {
  if (pacing_ || stopped_ || inputEnded_ || personQuit_) return awake;
  struct Guard {
    bool& flag;
    ~Guard() { flag = false; }
  } guard{pacing_};
  pacing_ = true;
  // While a task runs (a blocking call) the main thread takes no keys.
  const bool mainThreadFree = !desktop_.runLoop().isRunning();
  const double from = desktop_.clocks().awake();
  // Far behind the real clock (a modal, a slow step) or ahead of it (clocks started anew): the
  // world goes on from here rather than rushing or waiting.
  const double lag = realSeconds() - realFor(from);
  if (lag > 1 || lag < -0.5) anchor();
  for (;;) {
    if (mainThreadFree && !pending_.empty()) {
      handlePending();
      return desktop_.clocks().awake();
    }
    const double wait = realFor(awake) - realSeconds();
    if (wait <= 0.001) return awake;
    draw();
    if (idle_) idle_();
    const auto keys = readKeys(std::clamp(static_cast<int>(std::ceil(wait * 1000)), 1, 500));
    if (stopped_ || inputEnded_) return awake;
    if (keys.empty()) continue;
    pending_.insert(pending_.end(), keys.begin(), keys.end());
    if (!mainThreadFree) continue;
    // The keys came now: the world moves to this moment, then they are carried out.
    desktop_.clocks().runUntil(std::clamp(awakeFor(realSeconds()), from, awake));
    handlePending();
    return desktop_.clocks().awake();
  }
}

void TerminalFrontEnd::handlePending() {
  const auto keys = std::exchange(pending_, {});
  for (const auto& action : ui::KeyMap::decode(keys)) handle(action);
}

bool TerminalFrontEnd::takeMenuKey(const ui::KeyAction& key) {
  using Verb = ui::KeyAction::Verb;
  auto& app = *application_;
  // What the person does to the menus runs on the copy's main thread.
  if (app.menus().isOpen()) {
    app.onMainThread([&] { app.performMenuKey(key); });
    return true;
  }
  if (key.verb == Verb::openStatusMenu) {
    bool opened = false;
    app.onMainThread([&] { opened = app.openStatusMenu(); });
    return opened;
  }
  if (key.verb == Verb::openMenuBar && app.mainMenu() && app.isActive()) {
    bool opened = false;
    app.onMainThread([&] {
      for (std::size_t i = 0; !opened && i < app.mainMenu()->items().size(); ++i) {
        opened = app.openMainMenu(i);
      }
    });
    return opened;
  }
  return false;
}

bool TerminalFrontEnd::handle(const ui::KeyAction& key) {
  using Verb = ui::KeyAction::Verb;
  if (key.verb == Verb::resize) {
    shown_.reset();
    return true;
  }
  if (key.verb == Verb::faster || key.verb == Verb::slower) {
    setPace(key.verb == Verb::faster ? pace_ * 2 : pace_ / 2);
    return true;
  }
  if (!prompts_.empty()) {
    auto& modal = prompts_.front()->modal;
    const bool done = modal.handle(key);
    if (modal.result) answerPrompt(*modal.result == ui::ModalResponses::alertFirstButtonReturn);
    return done;
  }
  if (modal_) return modal_->handle(key);
  const bool live = application_ && !application_->isTerminated();
  struct QuitCheck {
    TerminalFrontEnd& front;
    bool live;
    ~QuitCheck() {
      if (live && front.application_ && front.application_->isTerminated()) {
        front.personQuit_ = true;
      }
    }
  } quitCheck{*this, live};
  if (live && takeMenuKey(key)) return true;
  if (key.verb == Verb::command) {
    const auto it = commands_.find(key.text);
    if (it != commands_.end()) {
      it->second.action();
      return true;
    }
  }
  if (key.verb == Verb::openMenuBar && openMenuBar_) {
    openMenuBar_();
    return true;
  }
  if (!live) return false;
  if (auto* window = dynamic_cast<SimWindow*>(application_->keyWindow())) {
    window->contentView().layout(window->contentSize());
    if (ui::KeyDispatch::perform(window->contentView(), window->contentSize(), key)) return true;
  }
  if (key.verb != Verb::command) return false;
  bool taken = false;
  application_->onMainThread([&] { taken = application_->performKeyEquivalent(key.text); });
  return taken;
}

void TerminalFrontEnd::turn(std::optional<int> limit) {
  settle();
  draw();
  if (!pending_.empty()) {
    handlePending();
    return;
  }
  const auto due = desktop_.runLoop().nextDue();
  if (idle_) idle_();
  int timeout = -1;  // nothing due: sleep until a key comes
  if (due) {
    const double wait = (*due - desktop_.clocks().awake()) / pace_;
    timeout = static_cast<int>(std::ceil(std::max(0.0, wait) * 1000));
  }
  if (limit && (timeout < 0 || timeout > *limit)) timeout = *limit;
  const auto keys = readKeys(timeout);
  for (const auto& action : ui::KeyMap::decode(keys)) handle(action);
}

void TerminalFrontEnd::run() {
  stopped_ = false;
  while (!stopped_ && !inputEnded_ && application_ && !application_->isTerminated()) {
    turn(std::nullopt);
  }
  settle();
}

std::vector<TerminalFrontEnd::Prompt> TerminalFrontEnd::prompts() const {
  std::vector<Prompt> list;
  for (const auto& shown : prompts_) list.push_back(shown->prompt);
  return list;
}

void TerminalFrontEnd::updatePrompts() {
  const std::string asking =
      application_ && application_->client().process()
          ? application_->client().process()->localizedName().value_or("Palewick")
          : std::string("Palewick");
  const auto add = [this](Prompt prompt, const std::string& message, const std::string& informative,
                          std::vector<std::string> buttons) {
    auto shown = std::make_unique<ShownPrompt>();
    shown->prompt = std::move(prompt);
    shown->modal.dialog(message, informative, buttons);
    shown->modal.cancelResponse = ui::ModalResponses::alertFirstButtonReturn + 1;
    shown->modal.prepare();
    prompts_.push_back(std::move(shown));
  };
  if (auto* browsers = desktop_.find<SimBrowsers>()) {
    const auto showing = browsers->promptsShowing();
    // A prompt answered meanwhile (by a scenario) goes.
    std::erase_if(prompts_, [&](const auto& shown) {
      return shown->prompt.kind == Prompt::Kind::automation &&
             std::ranges::find(showing, shown->prompt.bundleID) == showing.end();
    });
    for (const auto& bundleID : showing) {
      if (std::ranges::any_of(
              prompts_, [&](const auto& shown) { return shown->prompt.bundleID == bundleID; })) {
        continue;
      }
      std::string name = bundleID;
      for (const auto& app : desktop_.workspace().runningApplications(bundleID)) {
        if (const auto localized = app->localizedName()) name = *localized;
      }
      add({Prompt::Kind::automation, bundleID},
          "\u201C" + asking + "\u201D wants to control \u201C" + name + "\u201D.",
          "Allowing it gives access to the documents and data in \u201C" + name +
              "\u201D and lets it act within that app.",
          {"Allow", "Don\u2019t Allow"});
    }
  }
  if (auto* accessibility = desktop_.find<SimAccessibility>()) {
    const bool asked = accessibility->prompts() > accessibilityPromptsSeen_;
    accessibilityPromptsSeen_ = accessibility->prompts();
    const auto isAccessibility = [](const auto& shown) {
      return shown->prompt.kind == Prompt::Kind::accessibility;
    };
    if (accessibility->isTrusted()) {
      std::erase_if(prompts_, isAccessibility);
    } else if (asked && std::ranges::none_of(prompts_, isAccessibility)) {
      add({Prompt::Kind::accessibility, ""},
          "\u201C" + asking + "\u201D wants to control this computer using accessibility features.",
          "Allowing it turns its switch on under Privacy & Security, Accessibility in the "
          "system's settings.",
          {"Allow", "Deny"});
    }
  }
}

void TerminalFrontEnd::answerPrompt(bool allow) {
  if (prompts_.empty()) return;
  const Prompt prompt = prompts_.front()->prompt;
  prompts_.erase(prompts_.begin());
  if (prompt.kind == Prompt::Kind::automation) {
    auto* browsers = desktop_.find<SimBrowsers>();
    if (browsers && browsers->isPromptShowing(prompt.bundleID)) {
      browsers->answerPrompt(prompt.bundleID, allow);
    }
  } else if (allow) {
    if (auto* accessibility = desktop_.find<SimAccessibility>()) accessibility->setTrusted(true);
  }
}

ui::ModalResponse TerminalFrontEnd::runModal(const ui::Alert* alert, ui::OpenPanel* panel) {
  RunningModal modal;
  auto path = std::make_shared<std::string>();
  if (alert) {
    const auto buttons = alert->shownButtons();
    modal.dialog(alert->messageText, alert->informativeText, buttons);
    for (size_t i = 0; i < buttons.size(); ++i) {
      if (buttons[i] == "Cancel") {
        modal.cancelResponse =
            ui::ModalResponses::alertFirstButtonReturn + static_cast<ui::ModalResponse>(i);
      }
    }
    if (buttons.size() == 1) modal.cancelResponse = ui::ModalResponses::alertFirstButtonReturn;
    modal.title = "";
  } else {
    const auto* files = &desktop_.files();
    const ui::OpenPanel snapshot = *panel;
    *path = panel->directoryURL.string();
    modal.view = std::make_unique<ui::HostingView>(
        [&modal, snapshot, path, files] {
          using namespace ui;
          const auto choose = [&modal, &snapshot, path, files] {
            const std::filesystem::path item = *path;
            if (files->exists(item) && snapshot.canChoose(item, files->isFolder(item))) {
              modal.result = ModalResponses::ok;
            }
          };
          return vstack(
                     HorizontalAlignment::leading, 16,
                     {text(snapshot.message),
                      textField("Path", Binding<std::string>(
                                            [path] { return *path; },
                                            [path](std::string v) { *path = std::move(v); }))
                          .onSubmit(choose),
                      hstack(VerticalAlignment::center, 16,
                             {button("Cancel", [&modal] { modal.result = ModalResponses::cancel; }),
                              button(snapshot.prompt, choose).keyboardShortcutDefaultAction()})})
              .padding(EdgeInsets{0, 16, 0, 16})
              .frame(Frame{.width = 480});
        },
        ui::MainQueue{});
    modal.title = "Open";
  }
  modal.prepare();
  RunningModal* outer = modal_;
  modal_ = &modal;
  // Keys typed before the modal opened go to it first.
  handlePending();
  while (!modal.result && !stopped_ && !inputEnded_) {
    draw();
    const auto keys = readKeys(-1);
    for (const auto& action : ui::KeyMap::decode(keys)) {
      handle(action);
      if (modal.result) break;
    }
  }
  modal_ = outer;
  // The main thread stood still meanwhile: time goes on from here.
  anchor();
  const auto result = modal.result.value_or(modal.cancelResponse);
  if (panel && result == ui::ModalResponses::ok) panel->url = std::filesystem::path(*path);
  return result;
}

}  // namespace palewick
