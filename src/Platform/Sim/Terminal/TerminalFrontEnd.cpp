#include "Platform/Sim/Terminal/TerminalFrontEnd.h"

#include <ncursesw/curses.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "Platform/Sim/SimOwnWindows.h"

namespace palewick {

namespace {

enum Pair : short { accentPair = 8, destructivePair = 9 };

// How far one Shift-arrow moves the view.
constexpr int panColumns = 10, panRows = 5;
// How long a note stays on the key line, in real seconds.
constexpr double noteSeconds = 3;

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

// The front end as the person the pacer waits with.
class TerminalFrontEnd::Waiting final : public RealTimePacer::Person {
 public:
  explicit Waiting(TerminalFrontEnd& front) : front_(front) {}
  bool isThere() override { return !front_.stopped_ && !front_.inputEnded_ && !front_.personQuit_; }
  bool hasKeys() override { return !front_.pending_.empty() && front_.mainThreadFree(); }
  bool waitForKeys(double seconds) override {
    front_.draw();
    const auto keys = front_.readKeys(std::max(1, static_cast<int>(std::ceil(seconds * 1000))));
    if (!isThere()) return false;
    front_.pending_.insert(front_.pending_.end(), keys.begin(), keys.end());
    return !keys.empty() && front_.mainThreadFree();
  }
  void carryOutKeys() override {
    front_.handlePending();
    front_.draw();
  }

 private:
  TerminalFrontEnd& front_;
};

TerminalFrontEnd::TerminalFrontEnd(SimDesktop& desktop, SimApplication* application, std::FILE* out,
                                   std::FILE* in, const char* type)
    : desktop_(desktop),
      application_(nullptr),
      screen_(desktop, nullptr),
      curses_(std::make_unique<Curses>()),
      pacer_(desktop),
      waiting_(std::make_unique<Waiting>(*this)),
      prompts_(desktop) {
  if (auto* settings = desktop.find<SimPrivacySettings>()) {
    privacy_ = std::make_unique<PrivacyPane>(*settings);
  }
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
  pacer_.setPerson(waiting_.get());
  serverWatch_ = desktop_.windowServer().listen([this](const auto&) { ++serverChanges_; });
  setApplication(application);
}

TerminalFrontEnd::~TerminalFrontEnd() {
  pacer_.holdClocks(false);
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
  dirty_ = true;
  if (application_) {
    applicationName_ = askingName();
    application_->setModalRunner(
        [this](const ui::Alert* alert, ui::OpenPanel* panel) { return runModal(alert, panel); });
  }
}

void TerminalFrontEnd::addCommand(const std::string& key, std::string title,
                                  std::function<void()> action) {
  if (!commands_.contains(key)) commandOrder_.push_back(key);
  commands_[key] = {std::move(title), std::move(action)};
}

bool TerminalFrontEnd::mainThreadFree() const {
  // While a task runs (a blocking call) the main thread takes no keys.
  return !desktop_.runLoop().isRunning();
}

void TerminalFrontEnd::note(std::string text) {
  note_ = std::move(text);
  noteUntil_ = RealTimePacer::realSeconds() + noteSeconds;
}

bool TerminalFrontEnd::modalTakesKeys() const {
  return !prompts_.empty() || modal_ || (privacy_ && privacy_->isShowing());
}

std::string TerminalFrontEnd::helpLine() const {
  std::string line;
  const auto add = [&line](const std::string& entry) {
    line += (line.empty() ? "" : "  ") + entry;
  };
  if (!note_.empty() && RealTimePacer::realSeconds() < noteUntil_) add(note_);
  if (modalTakesKeys()) {
    add("Tab focus  Space press  Return default  Esc cancel");
    return line;
  }
  const bool live = application_ && !application_->isTerminated();
  if (live && application_->menus().isOpen()) {
    if (application_->openMainMenuIndex()) {
      add("Up/Down move  Right/Left submenu or next menu  Return choose  Esc close");
    } else {
      add("Up/Down move  Right/Left submenu  Return choose  Esc close");
    }
    return line;
  }
  for (const auto& key : commandOrder_) add("Alt-" + key + " " + commands_.at(key).title);
  // How to open the settings and quit, the platform's Command-, and Command-Q: straight away while
  // the application is active with its main menu, else from its status menu.
  const auto mainMenu = live ? application_->mainMenu() : nullptr;
  std::string keys;
  if (mainMenu && mainMenu->itemForKeyEquivalent(",", application_->responderChain())) {
    keys = "Alt-, settings";
  }
  if (mainMenu && mainMenu->itemForKeyEquivalent("q", application_->responderChain())) {
    keys += (keys.empty() ? "" : "  ") + std::string("Alt-q quit");
  }
  const bool active = mainMenu && application_->isActive();
  const bool statusMenu = live && !application_->statusBar().items().empty();
  if (active) {
    if (!keys.empty()) add(keys);
    add("F10 menus");
    if (statusMenu) add("F9 status menu");
  } else {
    if (openMenuBar_) add("F10 menus");
    if (statusMenu) {
      // "F9 status menu, then Alt-, settings or Alt-q quit"
      std::string then = keys;
      if (const auto at = then.find("  "); at != std::string::npos) then.replace(at, 2, " or ");
      add(then.empty() ? "F9 status menu" : "F9 status menu, then " + then);
    }
  }
  if (pacer_.holdsClocks()) {
    std::ostringstream pace;
    pace << pacer_.pace();
    add("F7/F8 slower/faster (x" + pace.str() + ")");
  }
  return line;
}

std::string TerminalFrontEnd::windowKeys() const {
  // The modal's keys are on the line already, and the window behind it takes none.
  if (modalTakesKeys()) return {};
  const bool live = application_ && !application_->isTerminated();
  // The keys of a window only while one of ours is the key window.
  if (!live || application_->menus().isOpen() || !application_->keyWindow()) return {};
  return "Tab/S-Tab focus  Space press  Return submit  Esc cancel  Arrows step  PgUp/PgDn scroll";
}

std::string TerminalFrontEnd::askingName() const {
  // The application's own record of its process: its client is gone once it has ended.
  return application_ && application_->process()
             ? application_->process()->localizedName().value_or("Palewick")
             : std::string("Palewick");
}

void TerminalFrontEnd::writeCell(int x, int y, const TerminalScreen::Frame& frame) {
  const auto& cell = frame.cells.at(x, y);
  if (cell.width == 0) return;
  const auto& a = cell.attributes;
  attr_t attributes = A_NORMAL;
  if (a.bold || a.focused) attributes |= A_BOLD;
  if (a.underline || a.focused) attributes |= A_UNDERLINE;
  // The focus shows in reverse video; where the cell is filled already (a prominent button, a
  // selected row) its bold underline tells it.
  if (a.reverse || a.focused) attributes |= A_REVERSE;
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
  MenuBar bar;
  const bool live = application_ && !application_->isTerminated();
  const auto front = desktop_.workspace().frontmostApplication();
  if (!live) {
    // No copy of the application runs: only the front application's name, and a line saying so.
    bar.menus.clear();
    if (front) bar.menus.push_back(front->localizedName().value_or(""));
    bar.note = applicationName_ + " is not running";
    screen_.setMenuBar(std::move(bar));
    return;
  }
  bar.menus = {askingName()};
  if (const auto& items = application_->statusBar().items(); !items.empty()) {
    // The status item's button: its image as a token with its description, or an empty
    // button without one.
    const auto& button = items.front()->button();
    bar.statusItem =
        button.image ? "[" + button.image->accessibilityDescription + "]" : std::string("[ ]");
  }
  if (const auto menu = application_->mainMenu()) {
    bar.menus.clear();
    if (application_->isActive()) {
      // The main menu's titles: the first is the application's menu, under the application's
      // name; the others are their submenus' titles (else the items').
      const auto& items = menu->items();
      for (std::size_t i = 0; i < items.size(); ++i) {
        const auto& submenu = items[i]->submenu();
        if (i == 0) {
          bar.menus.push_back(askingName());
        } else {
          bar.menus.push_back(submenu && !submenu->title().empty() ? submenu->title()
                                                                   : items[i]->title());
        }
      }
      bar.open = application_->openMainMenuIndex();
    } else if (front) {
      // Another application's menus: only its name.
      bar.menus.push_back(front->localizedName().value_or(""));
    }
  }
  screen_.setMenuBar(std::move(bar));
}

std::vector<std::int64_t> TerminalFrontEnd::stamp() const {
  std::vector<std::int64_t> stamp{COLS,
                                  LINES,
                                  static_cast<std::int64_t>(serverChanges_),
                                  screen_.viewColumn(),
                                  screen_.viewRow(),
                                  desktop_.isScreenLocked(),
                                  desktop_.areDisplaysAsleep(),
                                  reinterpret_cast<std::intptr_t>(modal_),
                                  static_cast<std::int64_t>(prompts_.list().size()),
                                  reinterpret_cast<std::intptr_t>(prompts_.front())};
  if (modal_) stamp.push_back(modal_->view()->redrawCount());
  stamp.push_back(privacy_ && privacy_->isShowing() ? privacy_->view()->redrawCount() : -1);
  if (const auto* own = desktop_.find<SimOwnWindows>()) {
    for (const auto* window : own->all()) {
      if (window->desaturates()) stamp.push_back(window->windowNumber());
    }
  }
  if (application_) {
    stamp.push_back(application_->isActive());
    stamp.push_back(reinterpret_cast<std::intptr_t>(application_->keyWindow()));
    for (auto* window : application_->windows()) {
      stamp.push_back(window->number().value_or(0));
      stamp.push_back(window->isVisible());
      stamp.push_back(window->contentView().redrawCount());
      stamp.push_back(static_cast<std::int64_t>(window->contentSize().width));
      stamp.push_back(static_cast<std::int64_t>(window->contentSize().height));
    }
    for (const auto& level : application_->menus().levels()) {
      stamp.push_back(reinterpret_cast<std::intptr_t>(level.menu.get()));
      stamp.push_back(level.highlighted ? static_cast<std::int64_t>(*level.highlighted) : -1);
    }
  }
  return stamp;
}

std::size_t TerminalFrontEnd::draw() {
  set_term(curses_->screen);
  prompts_.update(askingName());
  const bool privacyShows = privacy_ && privacy_->update();
  updateMenuBar();
  const auto help = helpLine() + "\n" + windowKeys();
  auto now = stamp();
  // Nothing that the cells come from has changed: nothing to compose, nothing to write.
  if (shown_ && !dirty_ && now == shownStamp_ && help == shownHelp_ &&
      screen_.menuBar() == shownBar_) {
    return 0;
  }
  dirty_ = false;
  shownBar_ = screen_.menuBar();
  shownHelp_ = help;
  const auto keys = windowKeys();
  screen_.setHelpLine(helpLine(), keys,
                      keys.empty() ? std::string()
                                   : "Tab focus  Space press  Return submit  Esc cancel  "
                                     "PgUp/PgDn scroll");
  screen_.setDimmed(desktop_.isScreenLocked()      ? TerminalScreen::Dimmed::screenLocked
                    : desktop_.areDisplaysAsleep() ? TerminalScreen::Dimmed::displaysAsleep
                                                   : TerminalScreen::Dimmed::no);
  screen_.setOpenMenus(application_ ? &application_->menus() : nullptr);
  if (modal_) {
    screen_.setModal(TerminalScreen::Modal{modal_->view(), modal_->contentSize(), modal_->title()});
  } else {
    screen_.setModal(std::nullopt);
  }
  if (const auto* prompt = prompts_.front()) {
    screen_.setSystemModal(
        TerminalScreen::Modal{prompt->view(), prompt->contentSize(), prompt->title()});
  } else if (privacyShows) {
    // The system's settings over the desktop, below any prompt.
    screen_.setSystemModal(TerminalScreen::Modal{privacy_->view(), privacy_->contentSize(),
                                                 std::string(SimPrivacySettings::title)});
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
  // Composing may have moved the view (to a window come to the front).
  shownStamp_ = stamp();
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
  const double start = RealTimePacer::realSeconds();
  int got = wget_wch(stdscr, &c);
  if (got == ERR) {
    // A read that waits for ever and still gets nothing, or reads that keep coming back empty
    // long before their time: the terminal's input has ended.
    const double early = timeoutMilliseconds / 1000.0 / 2;
    if (timeoutMilliseconds > 0 && RealTimePacer::realSeconds() - start < early) {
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

void TerminalFrontEnd::handlePending() {
  const auto keys = std::exchange(pending_, {});
  for (const auto& action : ui::KeyMap::decode(keys)) handle(action);
}

bool TerminalFrontEnd::handle(const ui::KeyAction& key) {
  using Verb = ui::KeyAction::Verb;
  if (key.verb == Verb::resize) {
    shown_.reset();
    return true;
  }
  dirty_ = true;
  // The world's pace, while a scenario plays.
  if ((key.verb == Verb::faster || key.verb == Verb::slower) && pacer_.holdsClocks()) {
    pacer_.setPace(key.verb == Verb::faster ? pacer_.pace() * 2 : pacer_.pace() / 2);
    return true;
  }
  switch (key.verb) {
    case Verb::panLeft:
      screen_.pan(-panColumns, 0);
      return true;
    case Verb::panRight:
      screen_.pan(panColumns, 0);
      return true;
    case Verb::panUp:
      screen_.pan(0, -panRows);
      return true;
    case Verb::panDown:
      screen_.pan(0, panRows);
      return true;
    default:
      break;
  }
  // Moving the view and the pace keys change nothing in the world; every other key may.
  if (key.verb != Verb::faster && key.verb != Verb::slower) personActed_ = true;
  if (!prompts_.empty()) return prompts_.handle(key);
  if (privacy_ && privacy_->isShowing()) return privacy_->handle(key);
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
  if (key.verb == Verb::command && !(live && application_->menus().isOpen())) {
    const auto it = commands_.find(key.text);
    if (it != commands_.end()) {
      it->second.action();
      return true;
    }
  }
  if (live && application_->performKey(key)) return true;
  if (key.verb == Verb::openMenuBar && openMenuBar_) {
    openMenuBar_();
    return true;
  }
  if (key.verb == Verb::command) {
    // Said rather than nothing: the key works elsewhere (in the application's menus).
    const auto front = desktop_.workspace().frontmostApplication();
    const bool ours = live && application_->isActive();
    note("Alt-" + key.text + " does nothing " +
         (front && !ours
              ? "while " + front->localizedName().value_or("another app") + " is in front"
              : std::string("here")));
  }
  return false;
}

void TerminalFrontEnd::betweenSteps() {
  // The step before may have changed what shows in ways no stamp sees (a focus moved).
  dirty_ = true;
  if (!mainThreadFree() || !waiting_->isThere()) return;
  const auto keys = readKeys(0);
  pending_.insert(pending_.end(), keys.begin(), keys.end());
  if (pending_.empty()) return;
  handlePending();
  draw();
}

void TerminalFrontEnd::turn() {
  pacer_.catchUp();
  draw();
  if (!pending_.empty()) {
    handlePending();
    return;
  }
  const auto due = desktop_.runLoop().nextDue();
  int timeout = -1;  // nothing due: sleep until a key comes
  if (due) {
    const double wait = pacer_.realDuration(*due - desktop_.clocks().awake());
    timeout = static_cast<int>(std::ceil(std::max(0.0, wait) * 1000));
  }
  // A note on the key line goes when its moment is over.
  if (const double left = noteUntil_ - RealTimePacer::realSeconds(); left > 0) {
    const int ms = static_cast<int>(std::ceil(left * 1000));
    if (timeout < 0 || timeout > ms) timeout = ms;
  }
  const auto keys = readKeys(timeout);
  for (const auto& action : ui::KeyMap::decode(keys)) handle(action);
}

void TerminalFrontEnd::run() {
  stopped_ = false;
  while (!stopped_ && !inputEnded_ && application_ && !application_->isTerminated()) turn();
  pacer_.catchUp();
}

ui::ModalResponse TerminalFrontEnd::runModal(const ui::Alert* alert, ui::OpenPanel* panel) {
  TerminalModal modal;
  if (alert) {
    modal.dialog(alert->messageText, alert->informativeText, alert->shownButtons());
  } else {
    modal.openPanel(*panel, desktop_.files());
  }
  TerminalModal* outer = std::exchange(modal_, &modal);
  // Keys typed before the modal opened go to it first.
  handlePending();
  while (!modal.result() && !stopped_ && !inputEnded_) {
    draw();
    const auto keys = readKeys(-1);
    for (const auto& action : ui::KeyMap::decode(keys)) {
      handle(action);
      if (modal.result()) break;
    }
  }
  modal_ = outer;
  // The main thread stood still meanwhile: time goes on from here.
  pacer_.restart();
  const auto result = modal.result().value_or(modal.cancelResponse());
  if (panel && result == ui::ModalResponses::ok) panel->url = modal.chosen();
  return result;
}

}  // namespace palewick
