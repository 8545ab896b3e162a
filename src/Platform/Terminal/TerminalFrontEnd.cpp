#include "Platform/Terminal/TerminalFrontEnd.h"

#include <ncursesw/curses.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>

#include "Platform/UI/KeyDispatch.h"

namespace palewick {

namespace {

double realSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

enum Pair : short { accentPair = 8, destructivePair = 9 };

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
};

TerminalFrontEnd::TerminalFrontEnd(SimDesktop& desktop, SimApplication& application, std::FILE* out,
                                   std::FILE* in, const char* type)
    : desktop_(desktop),
      application_(application),
      screen_(desktop, application),
      curses_(std::make_unique<Curses>()) {
  curses_->screen = newterm(type, out, in);
  if (!curses_->screen) throw std::runtime_error("the terminal cannot be used");
  set_term(curses_->screen);
  cbreak();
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
  application_.setModalRunner(
      [this](const ui::Alert* alert, ui::OpenPanel* panel) { return runModal(alert, panel); });
  realStart_ = realSeconds();
  uptimeStart_ = desktop_.clocks().uptime();
}

TerminalFrontEnd::~TerminalFrontEnd() {
  application_.setModalRunner(nullptr);
  set_term(curses_->screen);
  endwin();
  delscreen(curses_->screen);
}

int TerminalFrontEnd::columns() const { return COLS; }
int TerminalFrontEnd::rows() const { return LINES; }

void TerminalFrontEnd::addCommand(std::string key, std::string title,
                                  std::function<void()> action) {
  if (!commands_.contains(key)) commandOrder_.push_back(key);
  commands_[key] = {std::move(title), std::move(action)};
}

std::string TerminalFrontEnd::helpLine() const {
  if (modal_) return "Tab focus  Space press  Return default  Esc cancel";
  if (application_.menus().isOpen()) {
    return "Up/Down move  Right/Left submenu  Return choose  Esc close";
  }
  // The commands first: a narrow terminal cuts the line at its end.
  std::string line;
  for (const auto& key : commandOrder_) line += "Alt-" + key + " " + commands_.at(key).title + "  ";
  if (openMenuBar_) line += "F10 menus  ";
  if (!application_.statusBar().items().empty()) line += "F9 status menu  ";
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

std::size_t TerminalFrontEnd::draw() {
  set_term(curses_->screen);
  screen_.setHelpLine(helpLine());
  if (const auto& items = application_.statusBar().items(); !items.empty()) {
    // The status item's button: its image as a token with its description, or an empty
    // button without one.
    const auto& button = items.front()->button();
    MenuBar bar = screen_.menuBar();
    bar.statusItem =
        button.image ? "[" + button.image->accessibilityDescription + "]" : std::string("[ ]");
    screen_.setMenuBar(std::move(bar));
  }
  screen_.setOpenMenus(&application_.menus());
  if (modal_) {
    screen_.setModal(TerminalScreen::Modal{modal_->view.get(), modal_->contentSize, modal_->title});
  } else {
    screen_.setModal(std::nullopt);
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
  int got = wget_wch(stdscr, &c);
  // A read that waits for ever and still gets nothing: the terminal's input has ended.
  if (got == ERR && timeoutMilliseconds < 0) inputEnded_ = true;
  while (got != ERR) {
    keys.push_back({static_cast<std::uint32_t>(c), got == KEY_CODE_YES});
    wtimeout(stdscr, 0);
    got = wget_wch(stdscr, &c);
  }
  return keys;
}

void TerminalFrontEnd::settle() {
  // The world's uptime follows the real clock from the front end's start.
  const double target = uptimeStart_ + (realSeconds() - realStart_);
  const double now = desktop_.clocks().uptime();
  if (target > now) {
    desktop_.advance(target - now);
  } else {
    desktop_.settle();
  }
}

bool TerminalFrontEnd::handle(const ui::KeyAction& key) {
  using Verb = ui::KeyAction::Verb;
  if (key.verb == Verb::resize) {
    shown_.reset();
    return true;
  }
  if (modal_) {
    auto& view = *modal_->view;
    view.layout(modal_->contentSize);
    if (key.verb == Verb::cancel) {
      modal_->result = modal_->cancelResponse;
      return true;
    }
    const bool done = ui::KeyDispatch::perform(view, modal_->contentSize, key);
    view.redraw();
    return done;
  }
  // What the person does to the menus runs on the copy's main thread.
  if (application_.menus().isOpen()) {
    application_.onMainThread([&] { application_.performMenuKey(key); });
    return true;
  }
  if (key.verb == Verb::openStatusMenu) {
    bool opened = false;
    application_.onMainThread([&] { opened = application_.openStatusMenu(); });
    return opened;
  }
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
  if (auto* window = dynamic_cast<SimWindow*>(application_.keyWindow())) {
    window->contentView().layout(window->contentSize());
    if (ui::KeyDispatch::perform(window->contentView(), window->contentSize(), key)) return true;
  }
  if (key.verb != Verb::command) return false;
  bool taken = false;
  application_.onMainThread([&] { taken = application_.performKeyEquivalent(key.text); });
  return taken;
}

void TerminalFrontEnd::turn(std::optional<int> limit) {
  settle();
  draw();
  const auto due = desktop_.runLoop().nextDue();
  if (!due && idle_) idle_();
  int timeout = -1;  // nothing due: sleep until a key comes
  if (due) {
    const double wait = *due - desktop_.clocks().uptime();
    timeout = static_cast<int>(std::ceil(std::max(0.0, wait) * 1000));
  }
  if (limit && (timeout < 0 || timeout > *limit)) timeout = *limit;
  const auto keys = readKeys(timeout);
  for (const auto& action : ui::KeyMap::decode(keys)) handle(action);
}

void TerminalFrontEnd::run() {
  stopped_ = false;
  while (!stopped_ && !inputEnded_ && !application_.isTerminated()) turn(std::nullopt);
  settle();
}

ui::ModalResponse TerminalFrontEnd::runModal(const ui::Alert* alert, ui::OpenPanel* panel) {
  RunningModal modal;
  auto path = std::make_shared<std::string>();
  if (alert) {
    const auto buttons = alert->shownButtons();
    std::vector<ui::View> row;
    for (size_t i = 0; i < buttons.size(); ++i) {
      const auto response =
          ui::ModalResponses::alertFirstButtonReturn + static_cast<ui::ModalResponse>(i);
      auto b = ui::button(buttons[i], [&modal, response] { modal.result = response; });
      if (i == 0) b = std::move(b).keyboardShortcutDefaultAction();
      row.push_back(std::move(b));
      if (buttons[i] == "Cancel") modal.cancelResponse = response;
    }
    if (buttons.size() == 1) modal.cancelResponse = ui::ModalResponses::alertFirstButtonReturn;
    const std::string message = alert->messageText, informative = alert->informativeText;
    auto shared = std::make_shared<std::vector<ui::View>>(std::move(row));
    modal.view = std::make_unique<ui::HostingView>(
        [message, informative, shared] {
          using namespace ui;
          return vstack(HorizontalAlignment::leading, 16,
                        {text(message).bold(), text(informative),
                         hstack(VerticalAlignment::center, 16, *shared)})
              .padding(EdgeInsets{0, 16, 0, 16})
              .frame(Frame{.width = 320});
        },
        ui::MainQueue{});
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
  modal.view->redraw();
  modal.contentSize = modal.view->fittingSize({});
  modal.view->layout(modal.contentSize);
  modal.view->focusNext();
  RunningModal* outer = modal_;
  modal_ = &modal;
  while (!modal.result && !stopped_ && !inputEnded_) {
    draw();
    const auto keys = readKeys(-1);
    for (const auto& action : ui::KeyMap::decode(keys)) {
      handle(action);
      if (modal.result) break;
    }
  }
  modal_ = outer;
  const auto result = modal.result.value_or(modal.cancelResponse);
  if (panel && result == ui::ModalResponses::ok) panel->url = std::filesystem::path(*path);
  return result;
}

}  // namespace palewick
