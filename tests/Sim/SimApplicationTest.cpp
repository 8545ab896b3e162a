#include "Platform/Sim/SimApplication.h"

#include <gtest/gtest.h>

#include "Platform/Sim/SimDesktop.h"
#include "Platform/Sim/SimUI.h"
#include "Platform/Sim/SimUIDriver.h"
#include "Platform/UI/Observable.h"

namespace palewick {
namespace {

using ui::StyleMask;

class Model : public ui::ObservableObject {
 public:
  ui::Published<std::string> name{*this, ""};
  ui::Published<bool> asking{*this, false};
  int submitted = 0;
};

class SimApplicationTest : public ::testing::Test {
 protected:
  SimApplicationTest() {
    desktop.windowServer().addScreen({0, 0, 1280, 800});
    SimDesktop::Launch launch;
    launch.bundleIdentifier = "com.apple.Safari";
    launch.name = "Safari";
    browser = desktop.launch(launch);
  }

  std::shared_ptr<ui::Window> makeForm(std::string title) {
    auto window = app.makeWindow([this] {
      using namespace ui;
      return vstack(HorizontalAlignment::leading, 0,
                    {textField("Name", model.name.binding(), "Host").onSubmit([this] {
                       ++model.submitted;
                     }),
                     button("Ask", [this] { model.asking = true; }),
                     button("Off", [] {}).disabled(true)})
          .confirmationDialog("Remove?", model.asking.binding(),
                              {{"Remove", ButtonRole::destructive, [this] { model.name = ""; }},
                               {"Cancel", ButtonRole::cancel, {}}},
                              "")
          .frame(320, 160);
    });
    window->contentView().observe(model);
    window->setTitle(std::move(title));
    return window;
  }

  SimDesktop desktop;
  std::shared_ptr<SimProcess> browser;
  SimClient& client = desktop.addClient();
  SimApplication& app = SimUI::of(desktop).application(client);
  SimUIDriver driver{desktop, app};
  Model model;
};

TEST_F(SimApplicationTest, AWindowTakesItsFittingSizeAndShowsOnTheServerOnlyOnceOrderedFront) {
  auto window = makeForm("Form");
  EXPECT_EQ(window->contentSize(), (Size{320, 160}));
  EXPECT_EQ(window->frame().size, (Size{336, 192}));
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(desktop.windowServer().windowsOf(client.pid()).empty());

  window->center();
  EXPECT_EQ(window->frame().origin, (Point{472, 304}));
  app.activate();
  window->makeKeyAndOrderFront();
  driver.idle();
  const auto numbers = desktop.windowServer().windowsOf(client.pid());
  ASSERT_EQ(numbers.size(), 1u);
  const auto* shown = desktop.windowServer().window(numbers[0]);
  EXPECT_EQ(shown->title, "Form");
  EXPECT_EQ(shown->layer, 0);
  EXPECT_EQ(shown->bounds, window->frame());
  EXPECT_TRUE(window->isKeyWindow());
  EXPECT_EQ(app.keyWindow(), window.get());
}

TEST_F(SimApplicationTest, ClosingHidesAndKeepsTheFrameUnlessReleased) {
  struct Delegate : ui::WindowDelegate {
    std::vector<bool> visibleWhenTold;
    ui::Window* window = nullptr;
    void windowWillClose() override { visibleWhenTold.push_back(window->isVisible()); }
  };
  for (const bool released : {false, true}) {
    SCOPED_TRACE(released);
    auto window = makeForm(released ? "Released" : "Kept");
    auto delegate = std::make_shared<Delegate>();
    delegate->window = window.get();
    window->setDelegate(delegate);
    window->setReleasedWhenClosed(released);
    window->setFrameOrigin({80, 96});
    window->makeKeyAndOrderFront();
    const auto number = *static_cast<SimWindow&>(*window).number();
    EXPECT_TRUE(driver.move(window->title(), {160, 160}));

    EXPECT_TRUE(driver.close(window->title()));
    EXPECT_EQ(delegate->visibleWhenTold, std::vector<bool>{true});
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->frame().origin, (Point{160, 160}));
    if (released) {
      EXPECT_EQ(desktop.windowServer().window(number), nullptr);
      EXPECT_FALSE(driver.hasWindow("Released"));
      window->makeKeyAndOrderFront();
      EXPECT_FALSE(window->isVisible());
    } else {
      EXPECT_FALSE(desktop.windowServer().isOnScreen(number));
      window->makeKeyAndOrderFront();
      EXPECT_TRUE(desktop.windowServer().isOnScreen(number));
      EXPECT_EQ(desktop.windowServer().window(number)->bounds.origin, (Point{160, 160}));
    }
  }
}

TEST_F(SimApplicationTest, TheStyleDecidesWhatTheUserCanDo) {
  struct Case {
    std::uint32_t style;
    bool closes, resizes, zooms;
    bool zoomEnabled = true;
  };
  const Case cases[] = {
      {StyleMask::titled | StyleMask::closable, true, false, false},
      {StyleMask::titled | StyleMask::closable | StyleMask::resizable, true, true, true},
      {StyleMask::titled | StyleMask::closable | StyleMask::resizable, true, true, false, false},
      {StyleMask::titled, false, false, false},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string title = "W" + std::to_string(n++);
    SCOPED_TRACE(title);
    auto window = makeForm(title);
    window->setStyleMask(c.style);
    window->setZoomButtonEnabled(c.zoomEnabled);
    window->makeKeyAndOrderFront();
    const Rect before = window->frame();
    EXPECT_EQ(driver.resize(title, {400, 320}), c.resizes);
    EXPECT_EQ(window->contentSize(), (c.resizes ? Size{400, 320} : Size{320, 160}));
    EXPECT_EQ(driver.zoom(title), c.zooms);
    if (c.zooms) {
      EXPECT_EQ(window->frame(), (Rect{0, 16, 1280, 784}));
      EXPECT_TRUE(driver.zoom(title));
      EXPECT_EQ(window->contentSize(), (Size{400, 320}));
    }
    const auto chrome = static_cast<SimWindow&>(*window).chrome();
    EXPECT_EQ(chrome.zoomable, (c.style & StyleMask::resizable) != 0);
    EXPECT_EQ(chrome.zoomEnabled, c.zooms);
    EXPECT_EQ(driver.close(title), c.closes);
    EXPECT_EQ(window->isVisible(), !c.closes);
    (void)before;
  }
}

TEST_F(SimApplicationTest, OcclusionFollowsSpaceHidingAndCovering) {
  auto window = makeForm("Form");
  window->setFrameOrigin({80, 96});
  window->makeKeyAndOrderFront();
  driver.idle();
  EXPECT_TRUE(window->occlusionState().visible);

  auto& server = desktop.windowServer();
  const auto partly =
      server.open({.ownerPID = browser->processIdentifier(), .bounds = {0, 0, 300, 300}});
  EXPECT_TRUE(window->occlusionState().visible);
  const auto rest =
      server.open({.ownerPID = browser->processIdentifier(), .bounds = {300, 0, 300, 400}});
  const auto bottom =
      server.open({.ownerPID = browser->processIdentifier(), .bounds = {0, 300, 300, 100}});
  EXPECT_FALSE(window->occlusionState().visible) << "three windows cover it together";
  server.close(rest);
  EXPECT_TRUE(window->occlusionState().visible);
  (void)partly;
  (void)bottom;

  desktop.hide(client.pid());
  EXPECT_FALSE(window->occlusionState().visible);
  desktop.unhide(client.pid());
  EXPECT_TRUE(window->occlusionState().visible);
  desktop.switchSpace(2);
  EXPECT_FALSE(window->occlusionState().visible);
  desktop.switchSpace(1);
  window->close();
  EXPECT_FALSE(window->occlusionState().visible);
}

TEST_F(SimApplicationTest, BecomingActiveIsAnnouncedWhateverActivatesIt) {
  int told = 0;
  auto token = app.notificationCenter().addObserver(ui::ApplicationNotification::didBecomeActive,
                                                    [&](const Notification&) { ++told; });
  auto window = makeForm("Form");
  window->makeKeyAndOrderFront();
  driver.idle();
  EXPECT_FALSE(app.isActive());
  EXPECT_EQ(app.keyWindow(), nullptr) << "no key window while inactive";

  app.activate();  // a call
  driver.idle();
  EXPECT_EQ(told, 1);
  EXPECT_TRUE(app.isActive());
  EXPECT_EQ(app.keyWindow(), window.get());
  app.activate();
  driver.idle();
  EXPECT_EQ(told, 1) << "already active";

  desktop.activate(browser->processIdentifier());
  driver.click("Form");  // a click on one of its windows
  EXPECT_EQ(told, 2);
  desktop.activate(browser->processIdentifier());
  desktop.activate(client.pid());  // a scenario
  driver.idle();
  EXPECT_EQ(told, 3);
}

TEST_F(SimApplicationTest, TheDelegateIsHeldWeaklyAndToldBeforeTermination) {
  struct Delegate : ui::ApplicationDelegate {
    SimApplication* app = nullptr;
    std::vector<bool> terminatedWhenTold;
    void applicationWillTerminate() override { terminatedWhenTold.push_back(app->isTerminated()); }
  };
  auto delegate = std::make_shared<Delegate>();
  delegate->app = &app;
  app.setDelegate(delegate);
  EXPECT_EQ(app.delegate(), delegate);
  auto window = makeForm("Form");
  window->makeKeyAndOrderFront();
  std::weak_ptr<Delegate> weak = delegate;

  app.terminate();
  driver.idle();
  EXPECT_EQ(delegate->terminatedWhenTold, std::vector<bool>{false});
  EXPECT_TRUE(client.process()->isTerminated());
  EXPECT_TRUE(desktop.windowServer().windowsOf(client.pid()).empty());
  delegate.reset();
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(app.delegate(), nullptr);
}

TEST_F(SimApplicationTest, TheActivationPolicyIsTheProcesss) {
  EXPECT_TRUE(app.setActivationPolicy(ActivationPolicy::accessory));
  EXPECT_EQ(client.process()->activationPolicy(), ActivationPolicy::accessory);
  EXPECT_EQ(app.activationPolicy(), ActivationPolicy::accessory);
}

TEST_F(SimApplicationTest, AlertsAnswerWithTheButtonChosenAndShowOkWithoutButtons) {
  ui::Alert plain{"Palewick is already running", "Look for it in the menu bar.", {}};
  driver.answerAlert("OK");
  EXPECT_EQ(app.runModal(plain), ui::ModalResponses::alertFirstButtonReturn);

  ui::Alert two{"Quit?", "", {}};
  two.addButton("Quit");
  two.addButton("Cancel");
  driver.answerAlert("Cancel");
  EXPECT_EQ(app.runModal(two), ui::ModalResponses::alertFirstButtonReturn + 1);

  driver.answerAlert("OK");
  EXPECT_THROW(app.runModal(two), UnansweredModal) << "no such button";
  EXPECT_THROW(app.runModal(plain), UnansweredModal) << "nobody answered";
  EXPECT_EQ(app.events()[1], "alert \"Palewick is already running\" answered \"OK\"");
}

TEST_F(SimApplicationTest, AModalNobodyAnswersFailsTheDriverCallThatOpenedIt) {
  // The button is the whole content: the root element takes the focus like any other.
  auto window = app.makeWindow([this] {
    return ui::button("Add", [this] {
      ui::Alert alert{"Can't add", "", {}};
      app.runModal(alert);
    });
  });
  window->setTitle("W");
  window->makeKeyAndOrderFront();
  EXPECT_THROW(driver.press("W", "Add"), UnansweredModal);
  driver.answerAlert("OK");
  EXPECT_NO_THROW(driver.press("W", "Add"));
}

TEST_F(SimApplicationTest, TheOpenPanelChoosesOnlyWhatItAllows) {
  desktop.files().createFolder("/Applications/Notes.app");
  desktop.files().writeFileAtomically("/Applications/readme.txt", "x");
  desktop.files().createFolder("/Applications/Utilities");
  struct Case {
    std::optional<std::filesystem::path> answer;
    std::optional<ui::ModalResponse> response;  // none: refused
  };
  const Case cases[] = {
      {"/Applications/Notes.app", ui::ModalResponses::ok},
      {std::nullopt, ui::ModalResponses::cancel},
      {"/Applications/readme.txt", std::nullopt},
      {"/Applications/Utilities", std::nullopt},
      {"/Applications/Missing.app", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer ? c.answer->string() : "cancel");
    ui::OpenPanel panel;
    panel.directoryURL = "/Applications";
    panel.allowsApplicationsOnly = true;
    panel.prompt = "Add";
    panel.message = "Choose an app to add to your list.";
    driver.answerOpenPanel(c.answer);
    if (!c.response) {
      EXPECT_THROW(app.runModal(panel), UnansweredModal);
      continue;
    }
    EXPECT_EQ(app.runModal(panel), *c.response);
    EXPECT_EQ(panel.url, c.response == ui::ModalResponses::ok ? c.answer : std::nullopt);
  }
}

TEST_F(SimApplicationTest, TheDriverTypesSubmitsAnswersDialogsAndKeepsEventsInOrder) {
  auto window = makeForm("Form");
  app.activate();
  window->makeKeyAndOrderFront();
  driver.type("Form", "Name", "news.example");
  driver.submit("Form", "Name");
  EXPECT_EQ(model.name.get(), "news.example");
  EXPECT_EQ(model.submitted, 1);

  const auto off = driver.find("Form", "Off", "button");
  ASSERT_TRUE(off);
  EXPECT_FALSE(off->enabled);
  const auto name = driver.find("Form", "Name");
  ASSERT_TRUE(name);
  EXPECT_TRUE(name->focused);
  EXPECT_EQ(name->value, "news.example");

  driver.press("Form", "Ask");
  EXPECT_NE(driver.text("Form").find("Remove?"), std::string::npos);
  driver.answerDialog("Form", "Remove");
  EXPECT_EQ(model.name.get(), "");
  EXPECT_FALSE(model.asking.get());

  // Keys go to the key window: Tab moves the focus over enabled controls only.
  using Verb = ui::KeyAction::Verb;
  const ui::KeyAction keys[] = {
      {Verb::focusNext, ""}, {Verb::focusNext, ""}, {Verb::focusNext, ""}};
  driver.pressKeys(keys);
  EXPECT_TRUE(driver.find("Form", "Name")->focused) << "Name, Ask, then past Off back to Name";
  EXPECT_TRUE(driver.pressKey({Verb::insertText, "a"}));
  EXPECT_TRUE(driver.pressKey({Verb::command, "z"}));
  EXPECT_EQ(model.name.get(), "");
  EXPECT_FALSE(driver.pressKey({Verb::command, "q"})) << "left to the menus";

  const std::vector<std::string> head(driver.events().begin(), driver.events().begin() + 2);
  EXPECT_EQ(head, (std::vector<std::string>{"did become active", "window \"Form\" key and front"}));
}

TEST_F(SimApplicationTest, TheDriverChoosesStepsSetsDatesAndSelectsRows) {
  std::int64_t turn = 0, minutes = 5;
  bool counts = false;
  Date day(0);
  std::optional<std::string> row;
  const auto calendar = Calendar::make("UTC", "en_US_POSIX");
  auto window = app.makeWindow([&] {
    using namespace ui;
    return vstack(HorizontalAlignment::leading, 0,
                  {picker("Turn",
                          Binding<std::int64_t>([&] { return turn; },
                                                [&](std::int64_t v) { turn = v; }),
                          {"Now", "Later"}),
                   stepper("Minutes",
                           Binding<std::int64_t>([&] { return minutes; },
                                                 [&](std::int64_t v) { minutes = v; }),
                           1, 60),
                   toggle("Count opens",
                          Binding<bool>([&] { return counts; }, [&](bool v) { counts = v; }))
                       .help("Opens per hour"),
                   datePicker("Day", Binding<Date>([&] { return day; }, [&](Date v) { day = v; }),
                              DatePickerComponents::date, calendar),
                   list(Binding<std::optional<std::string>>([&] { return row; },
                                                            [&](auto v) { row = v; }),
                        {text("news.example").tag("a"), text("mail.example").tag("b")})
                       .frame(200, 64)})
        .frame(320, 160);
  });
  window->setTitle("Rule");
  app.activate();
  window->makeKeyAndOrderFront();

  driver.choose("Rule", "Turn", 1);
  driver.step("Rule", "Minutes", -1);
  driver.press("Rule", "Count opens");
  driver.setDate("Rule", "Day", Date(86400));
  driver.selectRow("Rule", "mail.example");
  EXPECT_EQ(turn, 1);
  EXPECT_EQ(minutes, 6) << "arrow up raises a stepper";
  EXPECT_TRUE(counts);
  EXPECT_EQ(day, Date(86400));
  EXPECT_EQ(row, "b");
  const auto toggle = driver.find("Rule", "Count opens", "checkbox");
  ASSERT_TRUE(toggle);
  EXPECT_TRUE(toggle->checked);
  EXPECT_EQ(toggle->help, "Opens per hour");
  EXPECT_THROW(driver.press("Rule", "Missing"), std::out_of_range);
}

}  // namespace
}  // namespace palewick
