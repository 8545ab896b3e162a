#include "Platform/Sim/Terminal/TerminalFrontEnd.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>

#include "Platform/Sim/SimBrowsers.h"
#include "Platform/Sim/SimCompositor.h"
#include "Platform/Sim/SimLayerRuntime.h"
#include "Platform/Sim/SimOwnWindows.h"
#include "Platform/Sim/SimPrivacySettings.h"
#include "Platform/Sim/SimUI.h"
#include "Platform/Sim/Terminal/CompositorPicture.h"
#include "Platform/Sim/Terminal/TerminalScreen.h"
#include "Platform/UI/Observable.h"
#include "Support/DesaturatingOverlay.h"

namespace palewick {
namespace {

class Model : public ui::ObservableObject {
 public:
  ui::Published<std::string> host{*this, ""};
};

// A pretend terminal: what the front end writes goes to a file, its keys come from another.
struct FakeTerminal {
  std::FILE* out = std::tmpfile();
  std::FILE* in = std::tmpfile();
  explicit FakeTerminal(const std::string& keys = "") {
    std::fputs(keys.c_str(), in);
    std::rewind(in);
  }
  ~FakeTerminal() {
    std::fclose(out);
    std::fclose(in);
  }
  long written() {
    std::fflush(out);
    return std::ftell(out);
  }
  std::string since(long offset) {
    std::fflush(out);
    const long end = std::ftell(out);
    std::string bytes(static_cast<size_t>(end - offset), '\0');
    std::fseek(out, offset, SEEK_SET);
    const size_t got = std::fread(bytes.data(), 1, bytes.size(), out);
    bytes.resize(got);
    std::fseek(out, 0, SEEK_END);
    return bytes;
  }
};

class TerminalTest : public ::testing::Test {
 protected:
  TerminalTest() {
    std::setlocale(LC_ALL, "C.UTF-8");
    desktop.windowServer().addScreen(TerminalScreen::screenFrame(80, 24));
    SimDesktop::Launch launch;
    launch.bundleIdentifier = "com.apple.Safari";
    launch.name = "Safari";
    browser = desktop.launch(launch);
    window = app.makeWindow([this] {
      using namespace ui;
      return vstack(HorizontalAlignment::leading, 0,
                    {textField("Site", model.host.binding(), "example.com"),
                     button("Check",
                            [this] {
                              ui::Alert alert{"Can't add", "That site is listed already.", {}};
                              alert.addButton("OK");
                              alert.addButton("Cancel");
                              answers.push_back(app.runModal(alert));
                            })})
          .padding(8)
          .frame(320, 64);
    });
    window->contentView().observe(model);
    window->setTitle("Add");
    window->setFrameOrigin({160, 64});
    app.activate();
    window->makeKeyAndOrderFront();
    desktop.settle();
  }

  SimDesktop desktop;
  std::shared_ptr<SimProcess> browser;
  SimClient& client = desktop.addClient();
  SimApplication& app = SimUI::of(desktop).application(client);
  Model model;
  std::vector<ui::ModalResponse> answers;
  std::shared_ptr<ui::Window> window;
};

struct GrayLeftHalf : DesktopPicture {
  bool isGray(const SimWindowServer::Window&, int column, int) const override {
    return column < 40;
  }
};

TEST_F(TerminalTest, AWindowShowsItsPageTitleAddressAndPageAndTheCaptionARowOfItsOwn) {
  auto& server = desktop.windowServer();
  server.open({.ownerPID = browser->processIdentifier(),
               .bounds = {0, 16, 400, 200},
               .title = "c1",
               .tab = "https://www.youtube.com/watch?v=x",
               .pageTitle = "YouTube"});
  server.open(
      {.ownerPID = browser->processIdentifier(), .bounds = {400, 16, 240, 200}, .title = "Game"});
  TerminalScreen screen(desktop, nullptr);
  screen.setHelpLine("F9 status menu");
  screen.setCaption("09:06 YouTube turns gray");
  auto frame = screen.compose(80, 24);
  EXPECT_TRUE(frame.cells.row(1).starts_with("┌─ YouTube ─")) << frame.cells.row(1);
  EXPECT_TRUE(frame.cells.row(2).starts_with("│ https://www.youtube.com/watch?v=x "))
      << frame.cells.row(2);
  EXPECT_TRUE(frame.cells.at(2, 2).attributes.underline) << "the address bar";
  EXPECT_TRUE(frame.cells.row(3).starts_with("│ www.youtube.com ")) << frame.cells.row(3);
  EXPECT_TRUE(frame.cells.at(30, 3).attributes.reverse) << "the page's band";
  EXPECT_NE(frame.cells.row(5).find("▒"), std::string::npos) << "the page's picture";
  // A window without a tab: its title, and its page right below.
  EXPECT_NE(frame.cells.row(1).find("┌─ Game ─"), std::string::npos) << frame.cells.row(1);
  EXPECT_NE(frame.cells.row(2).find("│ Game "), std::string::npos) << frame.cells.row(2);
  // The caption on the row above the help line.
  EXPECT_TRUE(frame.cells.row(22).starts_with(" 09:06 YouTube turns gray")) << frame.cells.row(22);
  EXPECT_TRUE(frame.cells.at(60, 22).attributes.reverse);
  EXPECT_EQ(frame.cells.row(23), "F9 status menu");
  // Too long for one row: two, broken at a blank.
  screen.setCaption("09:06 YouTube has had its 5 minutes today: its window turns gray");
  frame = screen.compose(40, 24);
  EXPECT_EQ(frame.cells.row(21), " 09:06 YouTube has had its 5 minutes") << frame.cells.row(21);
  EXPECT_TRUE(frame.cells.row(22).starts_with(" today: its window turns gray"))
      << frame.cells.row(22);
  EXPECT_TRUE(frame.cells.row(23).starts_with("F9 status menu")) << "the windows pan now";
  screen.setCaption("");
  frame = screen.compose(80, 24);
  EXPECT_EQ(frame.cells.row(22).find("YouTube turns gray"), std::string::npos);
  EXPECT_FALSE(frame.cells.at(60, 22).attributes.reverse);
}

TEST_F(TerminalTest, TheScreenStacksWindowsAndShowsNoControlCharacterFromData) {
  desktop.windowServer().open({.ownerPID = browser->processIdentifier(),
                               .bounds = {0, 16, 640, 200},
                               .title = "Evil\x1b]0;owned\x07\ttitle"});
  TerminalScreen screen(desktop, app);
  screen.setMenuBar(
      {.menus = {"Palewick", "Edit"}, .statusItem = "12m left", .open = {}, .note = {}});
  screen.setHelpLine("Tab focus");
  GrayLeftHalf gray;
  screen.setDesktopPicture(&gray);
  desktop.windowServer().raise(*static_cast<SimWindow&>(*window).number());
  const auto frame = screen.compose(80, 24);

  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 80; ++x) {
      for (const char ch : frame.cells.at(x, y).text) {
        const auto c = static_cast<unsigned char>(ch);
        ASSERT_TRUE(c >= 0x20 && c != 0x7f) << "control character at " << x << "," << y;
      }
    }
  }
  EXPECT_TRUE(frame.cells.row(0).starts_with(" Palewick  Edit  ")) << frame.cells.row(0);
  EXPECT_TRUE(frame.cells.row(0).ends_with("12m left")) << "the status item at the right";
  EXPECT_EQ(frame.cells.row(23), "Tab focus");
  const std::string title = frame.cells.row(1);
  EXPECT_NE(title.find("Evil\u241b]0;owned\u2407\u2409title"), std::string::npos) << title;
  EXPECT_NE(frame.cells.row(4).find("[x]"), std::string::npos) << "ours in front";
  EXPECT_EQ(frame.color(5, 2), TerminalScreen::gray);
  EXPECT_EQ(frame.color(60, 2), TerminalScreen::firstAppColor +
                                    browser->processIdentifier() % TerminalScreen::appColors);
  EXPECT_EQ(frame.color(22, 5), TerminalScreen::plain) << "our own window is never grayed";
}

// Every cell of a grayed window shows gray, its title row included, wherever its top edge falls
// in a row of cells: as the pixels do.
TEST_F(TerminalTest, CellsTheCompositorGraysShowGrayTitleRowIncluded) {
  window->close();
  for (const double top : {16.0, 60.0, 64.0, 71.0}) {
    SCOPED_TRACE("top " + std::to_string(top));
    const auto news = desktop.windowServer().open(
        {.ownerPID = browser->processIdentifier(), .bounds = {0, top, 320, 200}, .title = "News"});
    const auto mail = desktop.windowServer().open({.ownerPID = browser->processIdentifier(),
                                                   .bounds = {320, top, 320, 200},
                                                   .title = "Mail"});
    // A desaturating overlay over News, made as the gray overlay makes it (frame flipped to the
    // 368-point-high screen).
    auto maker = desktop.find<SimOwnWindows>()->makerFor(client.pid());
    auto overlay = testing::desaturatingOverlay(*maker, news, Rect(0, 368 - top - 200, 320, 200));

    SimCompositor compositor(desktop.windowServer(), desktop.find<SimOwnWindows>());
    CompositorPicture picture(compositor);
    TerminalScreen screen(desktop, app);
    screen.setDesktopPicture(&picture);
    const auto frame = screen.compose(80, 24);
    const int title = static_cast<int>(top) / 16;
    for (const int row : {title, title + 1, title + 6}) {
      EXPECT_EQ(frame.color(10, row), TerminalScreen::gray)
          << "News, beneath the overlay, row " << row;
      EXPECT_NE(frame.color(50, row), TerminalScreen::gray) << "Mail, row " << row;
      EXPECT_NE(frame.color(50, row), TerminalScreen::plain) << "Mail, row " << row;
    }
    // Composed again, the picture is the same until what decides the gray changes.
    screen.compose(80, 24);
    EXPECT_EQ(picture.composited(), 1);
    overlay->orderOut();
    EXPECT_NE(screen.compose(80, 24).color(10, title + 1), TerminalScreen::gray);
    EXPECT_EQ(picture.composited(), 2);
    desktop.windowServer().close(news);
    desktop.windowServer().close(mail);
  }
}

TEST_F(TerminalTest, ADrawHandsOnlyTheChangedCellsAndNeverClearsTheScreen) {
  FakeTerminal terminal;
  TerminalFrontEnd front(desktop, app, terminal.out, terminal.in, "xterm-256color");
  EXPECT_EQ(front.draw(), 80u * 24u) << "the first draw hands every cell";
  const long first = terminal.written();
  EXPECT_EQ(front.draw(), 0u);
  EXPECT_EQ(terminal.written(), first) << "nothing changed, nothing written";

  ASSERT_TRUE(front.handle({ui::KeyAction::Verb::focusNext, ""}));
  front.draw();
  const long focused = terminal.written();
  ASSERT_TRUE(front.handle({ui::KeyAction::Verb::insertText, "n"}));
  desktop.settle();
  const std::size_t handed = front.draw();
  EXPECT_EQ(model.host.get(), "n");
  EXPECT_GT(handed, 0u);
  EXPECT_LT(handed, 20u) << "the field's cells only";
  const std::string bytes = terminal.since(focused);
  EXPECT_LT(bytes.size(), 64u);
  EXPECT_EQ(bytes.find("\x1b[2J"), std::string::npos);
  EXPECT_EQ(bytes.find("\x1b[H\x1b[2J"), std::string::npos);
}

TEST_F(TerminalTest, AnAlertRunsOnTheTerminalUntilItsButtonIsChosen) {
  // The person's keys once the alert shows with the focus on "OK": Tab to "Cancel", Space.
  FakeTerminal terminal("\t ");
  TerminalFrontEnd front(desktop, app, terminal.out, terminal.in, "xterm-256color");
  const ui::KeyAction keys[] = {{ui::KeyAction::Verb::focusNext, ""},
                                {ui::KeyAction::Verb::focusNext, ""}};
  for (const auto& key : keys) front.handle(key);
  front.handle({ui::KeyAction::Verb::press, ""});
  desktop.settle();
  EXPECT_EQ(answers,
            std::vector<ui::ModalResponse>{ui::ModalResponses::alertFirstButtonReturn + 1});
  EXPECT_NE(std::find(app.events().begin(), app.events().end(),
                      "alert \"Can't add\" answered \"Cancel\""),
            app.events().end());
}

TEST_F(TerminalTest, TheOpenPanelTakesATypedPathItCanChoose) {
  desktop.files().createFolder("/Applications/Notes.app");
  // The field starts at the panel's folder: first a folder it cannot choose, then the bundle.
  FakeTerminal terminal("/Nope\r\x7f\x7f\x7f\x7fNotes.app\r");
  TerminalFrontEnd front(desktop, app, terminal.out, terminal.in, "xterm-256color");
  ui::OpenPanel panel;
  panel.directoryURL = "/Applications";
  panel.allowsApplicationsOnly = true;
  panel.prompt = "Add";
  panel.message = "Choose an app to add to your list.";
  EXPECT_EQ(app.runModal(panel), ui::ModalResponses::ok);
  EXPECT_EQ(panel.url, std::filesystem::path("/Applications/Notes.app"));

  // The input ends while the panel waits: it ends as cancelled, and so does the run.
  EXPECT_EQ(app.runModal(panel), ui::ModalResponses::cancel);
  EXPECT_EQ(panel.url, std::nullopt);
  front.run();
}

}  // namespace
}  // namespace palewick

namespace palewick {
namespace {

// Notes each menu opening, as a status menu's delegate is told.
struct Openings : ui::MenuDelegate {
  int count = 0;
  void menuNeedsUpdate(ui::Menu&) override { ++count; }
};

TEST_F(TerminalTest, TheStatusItemOpensItsMenuFromAKeyAndArrowsAndReturnChoose) {
  using Verb = ui::KeyAction::Verb;
  std::vector<std::string> chosen;
  struct Runner : ui::Responder {
    std::vector<std::string>* chosen;
    explicit Runner(std::vector<std::string>* c) : chosen(c) {}
    bool respondsTo(std::string_view action) const override { return action == "run"; }
    void perform(std::string_view, ui::MenuItem* sender) override {
      chosen->push_back(sender->title());
    }
  } runner(&chosen);
  auto menu = std::make_shared<ui::Menu>();
  auto openings = std::make_shared<Openings>();
  menu->setDelegate(openings);
  auto info = std::make_shared<ui::MenuItem>("3 sites on your list", "", "");
  menu->addItem(info);
  auto colors = std::make_shared<ui::Menu>();
  for (const char* title : {"2 minutes", "5 minutes"}) {
    auto i = std::make_shared<ui::MenuItem>(title, "run", "");
    i->setTarget(&runner);
    colors->addItem(i);
  }
  auto sub = std::make_shared<ui::MenuItem>("Show in color for", "", "");
  sub->setSubmenu(colors);
  menu->addItem(sub);
  menu->addItem(ui::MenuItem::separatorItem());
  menu->addItem(std::make_shared<ui::MenuItem>("Quit Palewick", "terminate:", "q"));
  auto item = app.statusBar().statusItem(ui::StatusItem::variableLength);
  item->button().image = app.systemSymbol("pause.circle", "Palewick");
  item->setMenu(menu);

  FakeTerminal terminal;
  TerminalFrontEnd front(desktop, app, terminal.out, terminal.in, "xterm-256color");
  front.draw();
  const auto frame = [&] { return front.screen().compose(80, 24); };
  EXPECT_TRUE(frame().cells.row(0).ends_with("[Palewick]")) << frame().cells.row(0);

  ASSERT_TRUE(front.handle({Verb::openStatusMenu, ""}));
  EXPECT_EQ(openings->count, 1);
  front.draw();
  auto shown = frame();
  // Below the menu bar's row and the menu's top border: the items, at the right.
  EXPECT_NE(shown.cells.row(2).find("3 sites on your list"), std::string::npos);
  EXPECT_TRUE(shown.cells.at(78, 2).attributes.disabled);
  EXPECT_NE(shown.cells.row(3).find("Show in color for"), std::string::npos) << shown.cells.row(3);
  EXPECT_NE(shown.cells.row(5).find("Quit Palewick"), std::string::npos) << shown.cells.row(5);
  EXPECT_NE(shown.cells.row(5).find("Alt-q"), std::string::npos)
      << "as typed here: " << shown.cells.row(5);
  EXPECT_TRUE(shown.cells.at(70, 3).attributes.reverse) << "the first enabled item";

  // Into the submenu, down to its second item, Return: the menu closes, then the action runs.
  front.handle({Verb::moveRight, ""});
  front.handle({Verb::stepDown, ""});
  front.draw();
  EXPECT_NE(frame().cells.row(5).find("5 minutes"), std::string::npos) << frame().cells.row(5);
  front.handle({Verb::submit, ""});
  EXPECT_FALSE(app.menus().isOpen());
  EXPECT_EQ(chosen, std::vector<std::string>{"5 minutes"});
  front.draw();
  EXPECT_EQ(frame().cells.row(3).find("Show in color for"), std::string::npos);

  // Escape closes; keys meanwhile went to the menu, not the window.
  front.handle({Verb::openStatusMenu, ""});
  EXPECT_EQ(openings->count, 2);
  front.handle({Verb::insertText, "x"});
  front.handle({Verb::cancel, ""});
  EXPECT_FALSE(app.menus().isOpen());
  EXPECT_EQ(model.host.get(), "");
  front.handle({Verb::openStatusMenu, ""});
  front.handle({Verb::command, "q"});
  EXPECT_TRUE(app.isTerminated());
}

TEST_F(TerminalTest, WithoutItsSymbolTheStatusItemIsAnEmptyButtonThatStillOpens) {
  SimUI::of(desktop).setSystemSymbolsAvailable(false);
  auto item = app.statusBar().statusItem(ui::StatusItem::variableLength);
  item->button().image = app.systemSymbol("pause.circle", "Palewick");
  item->button().toolTip = "Palewick";
  item->setMenu(std::make_shared<ui::Menu>());
  FakeTerminal terminal;
  TerminalFrontEnd front(desktop, app, terminal.out, terminal.in, "xterm-256color");
  front.draw();
  EXPECT_TRUE(front.screen().compose(80, 24).cells.row(0).ends_with("[ ]"));
  EXPECT_TRUE(front.handle({ui::KeyAction::Verb::openStatusMenu, ""}));
  EXPECT_TRUE(app.menus().isOpen());
}

}  // namespace
}  // namespace palewick

namespace palewick {
namespace {

// A responder at the end of the chain that records the actions it is sent.
struct Recorder : ui::ApplicationDelegate {
  std::vector<std::string> actions;
  bool respondsTo(std::string_view action) const override {
    return action == "showSettings:" || action == "undo:" || action == "about:";
  }
  void perform(std::string_view action, ui::MenuItem*) override { actions.emplace_back(action); }
};

TEST_F(TerminalTest, TheMainMenuShowsInTheMenuBarWhileActiveAndWorksFromTheKeys) {
  using Verb = ui::KeyAction::Verb;
  auto recorder = std::make_shared<Recorder>();
  app.setDelegate(recorder);
  const auto menuOf = [](std::string title,
                         std::vector<std::pair<std::string, std::string>> items) {
    // As the application's main menu is made: the titles are the submenus'.
    auto menu = std::make_shared<ui::Menu>(std::move(title));
    for (auto& [name, action] : items) {
      menu->addItem(std::make_shared<ui::MenuItem>(name, action,
                                                   action == "showSettings:" ? ","
                                                   : action == "undo:"       ? "z"
                                                                             : ""));
    }
    auto item = std::make_shared<ui::MenuItem>("", "", "");
    item->setSubmenu(menu);
    return item;
  };
  auto main = std::make_shared<ui::Menu>();
  // The application's menu shows under the application's name.
  main->addItem(menuOf("", {{"About Palewick", "about:"}, {"Settings…", "showSettings:"}}));
  main->addItem(menuOf("Edit", {{"Undo", "undo:"}}));
  main->addItem(menuOf("Window", {{"Close", "performClose:"}}));
  app.setMainMenu(main);

  FakeTerminal terminal;
  TerminalFrontEnd front(desktop, app, terminal.out, terminal.in, "xterm-256color");
  const auto frame = [&] {
    front.draw();
    return front.screen().compose(80, 24);
  };
  EXPECT_TRUE(frame().cells.row(0).starts_with(" Palewick  Edit  Window")) << frame().cells.row(0);

  // F10 opens the first menu below its title; Right goes on to the next menu of the bar.
  ASSERT_TRUE(front.handle({Verb::openMenuBar, ""}));
  EXPECT_EQ(app.openMainMenuIndex(), 0u);
  auto shown = frame();
  EXPECT_EQ(shown.cells.at(3, 2).text, "A") << shown.cells.row(2);
  EXPECT_FALSE(shown.cells.at(1, 0).attributes.reverse) << "the open title shows open";
  front.handle({Verb::moveRight, ""});
  EXPECT_EQ(app.openMainMenuIndex(), 1u);
  EXPECT_EQ(frame().cells.at(13, 2).text, "U") << "below \"Edit\": " << frame().cells.row(2);
  front.handle({Verb::moveLeft, ""});
  front.handle({Verb::stepDown, ""});
  front.handle({Verb::submit, ""});
  EXPECT_FALSE(app.menus().isOpen());
  EXPECT_EQ(recorder->actions, std::vector<std::string>{"showSettings:"});

  // Command keys the key window does not take reach the main menu's key equivalents.
  EXPECT_TRUE(front.handle({Verb::command, ","}));
  EXPECT_EQ(recorder->actions, (std::vector<std::string>{"showSettings:", "showSettings:"}));

  // While another application is active its name shows instead, and the keys reach nothing.
  desktop.activate(browser->processIdentifier());
  EXPECT_TRUE(frame().cells.row(0).starts_with(" Safari")) << frame().cells.row(0);
  EXPECT_FALSE(front.handle({Verb::openMenuBar, ""}));
  EXPECT_FALSE(front.handle({Verb::command, ","}));
  EXPECT_EQ(recorder->actions.size(), 2u);
}

TEST_F(TerminalTest, TheSystemPromptsShowAsModalsThePersonAnswersWithKeys) {
  using Verb = ui::KeyAction::Verb;
  auto& browsers = *desktop.find<SimBrowsers>();
  auto events = SimBrowsers::eventsFor(desktop, client.id());
  std::vector<std::int32_t> replies;
  // The asking query, off the main thread, blocks until the prompt is answered.
  const auto ask = [&] {
    client.services().runLoop.background([&] {
      const auto answer = events->determinePermissionToAutomate(
          "com.apple.Safari", AppleEvents::typeWildCard, AppleEvents::typeWildCard, true);
      replies.push_back(answer);
    });
  };
  FakeTerminal terminal;
  TerminalFrontEnd front(desktop, app, terminal.out, terminal.in, "xterm-256color");
  ask();
  desktop.settle();
  EXPECT_TRUE(replies.empty());
  front.draw();
  ASSERT_EQ(front.prompts().size(), 1u);
  auto shown = front.screen().compose(80, 24);
  std::string screen;
  for (int y = 0; y < 24; ++y) screen += shown.cells.row(y) + "\n";
  EXPECT_NE(screen.find("wants to control \u201CSafari\u201D"), std::string::npos) << screen;
  // The keys go to the prompt, not to the window behind it; Return allows.
  front.handle({Verb::insertText, "x"});
  EXPECT_EQ(model.host.get(), "");
  front.handle({Verb::submit, ""});
  desktop.settle();
  EXPECT_EQ(replies, std::vector<std::int32_t>{0});
  EXPECT_EQ(browsers.permission("com.apple.Safari"), SimBrowsers::Permission::allowed);
  EXPECT_TRUE(front.prompts().empty());

  // Answered by someone else first (a scenario), the prompt goes; Escape does not allow.
  browsers.setPermission("com.apple.Safari", SimBrowsers::Permission::notAsked);
  ask();
  desktop.settle();
  front.draw();
  ASSERT_EQ(front.prompts().size(), 1u);
  browsers.answerPrompt("com.apple.Safari", false);
  front.draw();
  EXPECT_TRUE(front.prompts().empty());
  desktop.settle();
  browsers.setPermission("com.apple.Safari", SimBrowsers::Permission::notAsked);
  ask();
  desktop.settle();
  front.draw();
  front.handle({Verb::cancel, ""});
  desktop.settle();
  EXPECT_EQ(replies.back(), AppleEventError::notPermitted);

  // The accessibility prompt: asked while not trusted, Return turns trust on.
  EXPECT_FALSE(client.services().accessibility.isProcessTrustedWithOptions(true));
  front.draw();
  ASSERT_EQ(front.prompts().size(), 1u);
  EXPECT_EQ(front.prompts().front().kind, SystemPrompts::Prompt::Kind::accessibility);
  front.handle({Verb::submit, ""});
  EXPECT_TRUE(client.services().accessibility.isProcessTrusted());
  EXPECT_TRUE(front.prompts().empty());
}

}  // namespace
}  // namespace palewick

namespace palewick {
namespace {

std::string screenText(const TerminalScreen::Frame& frame) {
  std::string text;
  for (int y = 0; y < frame.cells.rows(); ++y) text += frame.cells.row(y) + "\n";
  return text;
}

// A desktop picture that counts how often the screen was composed over it.
struct CountingPicture : DesktopPicture {
  int prepared = 0;
  void prepare() override { ++prepared; }
  bool isGray(const SimWindowServer::Window&, int, int) const override { return false; }
};

// Screens larger than the terminal: the view pans to a window that comes to the front, and at the
// person's Shift-arrows as far as the screens reach, and the menu bar shows where it stands.
TEST_F(TerminalTest, OverALargerScreenTheViewPansToTheFrontWindowAndAtShiftArrows) {
  using Verb = ui::KeyAction::Verb;
  desktop.windowServer().addScreen({0, 368, 1512, 982});  // below: 189 by 84 cells in all
  FakeTerminal terminal;
  TerminalFrontEnd front(desktop, app, terminal.out, terminal.in, "xterm-256color");
  front.draw();
  EXPECT_EQ(front.screen().viewColumn(), 0);
  EXPECT_NE(screenText(front.screen().compose(80, 24)).find("[x]"), std::string::npos);

  desktop.windowServer().open({.ownerPID = browser->processIdentifier(),
                               .bounds = {1000, 900, 320, 160},
                               .title = "Far away"});
  front.draw();
  auto shown = front.screen().compose(80, 24);
  EXPECT_NE(screenText(shown).find("┌─ Far away "), std::string::npos) << screenText(shown);
  EXPECT_NE(shown.cells.row(0).find("view "), std::string::npos) << shown.cells.row(0);
  EXPECT_NE(screenText(shown).find("S-Arrows pan"), std::string::npos);
  const int column = front.screen().viewColumn(), row = front.screen().viewRow();
  EXPECT_GT(column, 0);
  EXPECT_GT(row, 0);

  ASSERT_TRUE(front.handle({Verb::panLeft, ""}));
  EXPECT_LT(front.screen().viewColumn(), column);
  for (int i = 0; i < 40; ++i) front.handle({Verb::panRight, ""});
  for (int i = 0; i < 40; ++i) front.handle({Verb::panDown, ""});
  front.draw();
  EXPECT_EQ(front.screen().viewColumn(), 189 - 80) << "as far as the screens reach";
  EXPECT_EQ(front.screen().viewRow(), 84 - 22) << "the last whole row of cells in view";
  for (int i = 0; i < 40; ++i) front.handle({Verb::panUp, ""});
  EXPECT_EQ(front.screen().viewRow(), 0);

  // Our window, brought to the front again: the view goes back to it.
  window->makeKeyAndOrderFront();
  desktop.settle();
  front.draw();
  EXPECT_NE(screenText(front.screen().compose(80, 24)).find("[x]"), std::string::npos);
}

TEST_F(TerminalTest, TheKeyLineTakesASecondRowRatherThanBeingCut) {
  TerminalScreen screen(desktop, app);
  const std::string keys = "F9 status menu, then Alt-, settings or Alt-q quit  F7/F8 slower/faster";
  const std::string windowKeys = "Tab/S-Tab focus  Space press  Return submit  Esc cancel";
  screen.setHelpLine(keys, windowKeys);
  EXPECT_EQ(TerminalScreen::keyLineRows(keys + "  " + windowKeys, 80), 2);
  const auto frame = screen.compose(80, 24);
  EXPECT_EQ(frame.cells.row(22),
            "F9 status menu, then Alt-, settings or Alt-q quit  F7/F8 slower/faster");
  EXPECT_EQ(frame.cells.row(23), windowKeys);
  const auto wide = screen.compose(189, 24);
  EXPECT_EQ(wide.cells.row(23), keys + "  " + windowKeys);
}

// The desktop's states: a locked screen or sleeping displays show dimmed with a line saying so;
// without a running application the menu bar says so and shows none of its menus.
TEST_F(TerminalTest, TheDesktopsStatesShowOnTheScreen) {
  FakeTerminal terminal;
  TerminalFrontEnd front(desktop, app, terminal.out, terminal.in, "xterm-256color");
  const auto frame = [&] {
    front.draw();
    return front.screen().compose(80, 24);
  };
  desktop.lockScreen();
  auto shown = frame();
  EXPECT_NE(screenText(shown).find("screen locked"), std::string::npos) << screenText(shown);
  EXPECT_TRUE(shown.cells.at(22, 5).attributes.disabled) << "our window, dimmed";
  desktop.unlockScreen();
  shown = frame();
  EXPECT_EQ(screenText(shown).find("screen locked"), std::string::npos);
  EXPECT_FALSE(shown.cells.at(22, 5).attributes.disabled);
  desktop.displaysSleep();
  EXPECT_NE(screenText(frame()).find("displays asleep"), std::string::npos);
  desktop.displaysWake();

  desktop.activate(browser->processIdentifier());
  front.setApplication(nullptr);
  shown = frame();
  EXPECT_TRUE(shown.cells.row(0).starts_with(" Safari")) << shown.cells.row(0);
  EXPECT_TRUE(shown.cells.row(0).ends_with("Palewick is not running")) << shown.cells.row(0);
}

// The keys that work now: F7 and F8 only while a scenario plays, and a Command key that does
// nothing says so for a moment.
TEST_F(TerminalTest, TheKeyLineNamesTheKeysThatWorkNow) {
  using Verb = ui::KeyAction::Verb;
  FakeTerminal terminal;
  TerminalFrontEnd front(desktop, app, terminal.out, terminal.in, "xterm-256color");
  const auto keyLine = [&] {
    front.draw();
    const auto shown = front.screen().compose(189, 24);
    return shown.cells.row(22) + "\n" + shown.cells.row(23);
  };
  EXPECT_EQ(keyLine().find("F7/F8"), std::string::npos);
  EXPECT_FALSE(front.handle({Verb::faster, ""}));
  EXPECT_EQ(front.pacer().pace(), 1);
  front.pacer().holdClocks(true);
  EXPECT_NE(keyLine().find("F7/F8 slower/faster (x1)"), std::string::npos) << keyLine();
  EXPECT_TRUE(front.handle({Verb::faster, ""}));
  EXPECT_EQ(front.pacer().pace(), 2);
  front.pacer().holdClocks(false);

  desktop.activate(browser->processIdentifier());
  EXPECT_FALSE(front.handle({Verb::command, ","}));
  EXPECT_NE(keyLine().find("Alt-, does nothing while Safari is in front"), std::string::npos)
      << keyLine();
}

// While a modal takes the keys over the key window, the key line names the modal's keys once and
// none of the window's, whether it takes one row or two.
TEST_F(TerminalTest, WhileAModalShowsTheKeyLineNamesEachKeyOnce) {
  using Verb = ui::KeyAction::Verb;
  struct Case {
    const char* modal;
    std::function<void()> open;
    std::function<void(TerminalFrontEnd&)> close;
  };
  auto& privacy = *desktop.find<SimPrivacySettings>();
  const Case cases[] = {
      {"the privacy settings",
       [&] { desktop.workspace().open(std::string(SimPrivacySettings::paneAddress)); },
       [&](TerminalFrontEnd&) { privacy.close(); }},
      {"the accessibility prompt",
       [&] { client.services().accessibility.isProcessTrustedWithOptions(true); },
       [](TerminalFrontEnd& front) {
         front.handle({Verb::cancel, ""});
       }},
  };
  const auto count = [](const std::string& text, const std::string& what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  FakeTerminal terminal;
  TerminalFrontEnd front(desktop, app, terminal.out, terminal.in, "xterm-256color");
  for (const auto& c : cases) {
    c.open();
    desktop.settle();
    for (const auto& [columns, rows] : {std::pair{80, 24}, std::pair{189, 63}}) {
      front.draw();
      const auto shown = front.screen().compose(columns, rows);
      const auto keyLine = shown.cells.row(rows - 2) + "\n" + shown.cells.row(rows - 1);
      for (const char* key : {"Tab", "Space press", "Return", "Esc cancel"}) {
        EXPECT_EQ(count(keyLine, key), 1) << c.modal << " at " << columns << ": " << keyLine;
      }
      EXPECT_EQ(count(keyLine, "PgUp/PgDn"), 0) << c.modal << " at " << columns << ": " << keyLine;
    }
    c.close(front);
    desktop.settle();
    front.draw();
  }
}

TEST_F(TerminalTest, ADrawAfterWhichNoCellWouldChangeComposesNothing) {
  FakeTerminal terminal;
  TerminalFrontEnd front(desktop, app, terminal.out, terminal.in, "xterm-256color");
  CountingPicture picture;
  front.screen().setDesktopPicture(&picture);
  const auto news = desktop.windowServer().open(
      {.ownerPID = browser->processIdentifier(), .bounds = {0, 16, 320, 200}, .title = "News"});
  front.draw();
  const int composed = picture.prepared;
  const long written = terminal.written();
  // Work of the application that changes nothing shown, as a reading does.
  int readings = 0;
  const auto timer = client.services().runLoop.scheduleRepeating(5, [&] { ++readings; });
  desktop.advance(20);
  EXPECT_EQ(readings, 4);
  EXPECT_EQ(front.draw(), 0u);
  EXPECT_EQ(picture.prepared, composed) << "no compositing";
  EXPECT_EQ(terminal.written(), written) << "no output";

  desktop.windowServer().move(news, {8, 32});
  EXPECT_GT(front.draw(), 0u);
  EXPECT_EQ(picture.prepared, composed + 1);
  model.host.set("changed");
  desktop.settle();
  EXPECT_GT(front.draw(), 0u) << "our window redrawn";
  timer->invalidate();
}

}  // namespace
}  // namespace palewick
