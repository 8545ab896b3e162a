#include "Platform/Sim/SimApplication.h"

#include <algorithm>
#include <exception>

#include "Platform/Sim/SimDesktop.h"
#include "Platform/Sim/SimUI.h"
#include "Platform/UI/KeyDispatch.h"

namespace palewick {

SimApplication::SimApplication(SimDesktop& desktop, SimClient& client, ui::Pasteboard& pasteboard)
    : desktop_(desktop),
      client_(client),
      process_(client.process()),
      pasteboard_(pasteboard),
      centerImpl_(std::make_unique<SimNotificationCenter>("application", desktop.clocks(),
                                                          desktop.runLoop(), desktop.transcript())),
      center_(centerImpl_->centerFor(client.id())) {
  client.setTerminationHandler([this, alive = std::weak_ptr<bool>(alive_)] {
    if (!alive.expired()) terminate();
  });
  // The update framework's answer on this machine: the check is the desktop's to note, and the
  // person sees the framework's alert in the application.
  client.shell().updater().setOnCheck([this, alive = std::weak_ptr<bool>(alive_)](const void*) {
    if (alive.expired()) return;
    desktop_.note(process_->localizedName().value_or("an application") +
                  ": update check, not checked on this machine");
    ui::Alert alert{
        std::string(updatesNotCheckedMessage), std::string(updatesNotCheckedInformation), {}};
    alert.addButton("OK");
    runModal(alert);
  });
}

SimApplication::~SimApplication() {
  *alive_ = false;
  // The application goes with the desktop, whose window server may be gone already.
  for (const auto& window : windows_) window->detach();
}

ActivationPolicy SimApplication::activationPolicy() const { return process_->activationPolicy(); }

bool SimApplication::setActivationPolicy(ActivationPolicy policy) {
  process_->setActivationPolicy(policy);
  note(policy == ActivationPolicy::accessory ? "policy accessory"
       : policy == ActivationPolicy::regular ? "policy regular"
                                             : "policy prohibited");
  return true;
}

void SimApplication::activate() {
  if (terminated_ || ended_) return;
  desktop_.activate(process_->processIdentifier());
}

bool SimApplication::isActive() const {
  const auto front = desktop_.workspace().frontmostApplication();
  return !terminated_ && !ended_ && front && front == process_;
}

ui::Window* SimApplication::keyWindow() const {
  if (!isActive() || !key_ || !key_->isVisible()) return nullptr;
  return key_;
}

ui::MainQueue SimApplication::mainQueue() const {
  RunLoop* loop = &client_.services().runLoop;
  return [loop](std::function<void()> work) { loop->afterDelay(0, std::move(work)); };
}

std::shared_ptr<ui::Window> SimApplication::makeWindow(std::function<ui::View()> body) {
  auto window = std::make_shared<SimWindow>(*this, std::move(body));
  windows_.push_back(window);
  return window;
}

std::vector<SimWindow*> SimApplication::windows() const {
  std::vector<SimWindow*> list;
  for (const auto number : desktop_.windowServer().windowsOf(process_->processIdentifier())) {
    if (auto* w = window(number)) list.push_back(w);
  }
  for (const auto& w : windows_) {
    if (std::ranges::find(list, w.get()) == list.end()) list.push_back(w.get());
  }
  return list;
}

SimWindow* SimApplication::window(std::string_view title) const {
  for (auto* w : windows()) {
    if (w->title() == title) return w;
  }
  return nullptr;
}

SimWindow* SimApplication::window(SimWindowServer::WindowNumber number) const {
  for (const auto& w : windows_) {
    if (w->number() == number) return w.get();
  }
  return nullptr;
}

void SimApplication::windowClosed(SimWindow* window) {
  if (key_ == window) key_ = nullptr;
  if (window->isReleased()) {
    std::erase_if(windows_, [window](const auto& w) { return w.get() == window; });
  }
}

void SimApplication::clientEnded() {
  ended_ = true;
  key_ = nullptr;
  menus_.close();
  mainMenu_.reset();
  const auto items = statusBar_.items();
  for (const auto& item : items) statusBar_.removeStatusItem(item);
}

void SimApplication::becameActive() {
  note("did become active");
  // The key window becomes key again as its application comes to the front.
  if (key_ && key_->isVisible()) key_->contentView().focusDefault();
  centerImpl_->post({std::string(ui::ApplicationNotification::didBecomeActive), nullptr});
}

void SimApplication::answerAlert(std::string button) {
  answers_.push_back({true, std::move(button), std::nullopt});
}

void SimApplication::answerOpenPanel(std::optional<std::filesystem::path> item) {
  answers_.push_back({false, "", std::move(item)});
}

SimApplication::Answer SimApplication::nextAnswer(bool forAlert, const std::string& what) {
  if (answers_.empty() || answers_.front().forAlert != forAlert) {
    throw UnansweredModal(what + " opened and no answer was given");
  }
  Answer answer = answers_.front();
  answers_.pop_front();
  return answer;
}

ui::ModalResponse SimApplication::runModal(const ui::Alert& alert) {
  const std::string what = "alert \"" + alert.messageText + "\"";
  note(what + " shown");
  alerts_.push_back(alert);
  const auto buttons = alert.shownButtons();
  ui::ModalResponse response = ui::ModalResponses::cancel;
  if (answers_.empty() && runner_) {
    response = runner_(&alert, nullptr);
  } else {
    const Answer answer = nextAnswer(true, what);
    const auto it = std::ranges::find(buttons, answer.button);
    if (it == buttons.end()) {
      throw UnansweredModal(what + " has no button \"" + answer.button + "\"");
    }
    response = ui::ModalResponses::alertFirstButtonReturn + (it - buttons.begin());
  }
  const auto index = response - ui::ModalResponses::alertFirstButtonReturn;
  if (index >= 0 && static_cast<size_t>(index) < buttons.size()) {
    note(what + " answered \"" + buttons[static_cast<size_t>(index)] + "\"");
  }
  return response;
}

ui::ModalResponse SimApplication::runModal(ui::OpenPanel& panel) {
  const std::string what = "open panel \"" + panel.message + "\"";
  note(what + " shown in " + panel.directoryURL.string());
  panel.url.reset();
  if (answers_.empty() && runner_) {
    const auto response = runner_(nullptr, &panel);
    note(what + (response == ui::ModalResponses::ok && panel.url ? " chose " + panel.url->string()
                                                                 : std::string(" cancelled")));
    return panel.url ? response : ui::ModalResponses::cancel;
  }
  const Answer answer = nextAnswer(false, what);
  if (!answer.item) {
    note(what + " cancelled");
    return ui::ModalResponses::cancel;
  }
  const auto& files = desktop_.files();
  if (!files.exists(*answer.item) || !panel.canChoose(*answer.item, files.isFolder(*answer.item))) {
    throw UnansweredModal(what + " cannot choose " + answer.item->string());
  }
  panel.url = *answer.item;
  note(what + " chose " + answer.item->string());
  return ui::ModalResponses::ok;
}

void SimApplication::run() {
  if (launched_ || terminated_) return;
  launched_ = true;
  note("did finish launching");
  if (const auto delegate = delegate_.lock()) delegate->applicationDidFinishLaunching();
}

void SimApplication::terminate() {
  if (terminated_) return;
  if (const auto delegate = delegate_.lock()) delegate->applicationWillTerminate();
  note("will terminate");
  terminated_ = true;
  key_ = nullptr;
  menus_.close();
  if (!ended_ && !process_->isTerminated()) desktop_.quit(process_->processIdentifier());
}

std::optional<ui::SymbolImage> SimApplication::systemSymbol(
    std::string_view name, std::string accessibilityDescription) const {
  const auto* ui = desktop_.find<SimUI>();
  if (name.empty() || (ui && !ui->systemSymbolsAvailable())) return std::nullopt;
  return ui::SymbolImage{std::string(name), std::move(accessibilityDescription), false};
}

ui::ResponderChain SimApplication::responderChain() {
  ui::ResponderChain chain;
  if (auto* key = dynamic_cast<SimWindow*>(keyWindow())) {
    if (auto* field = key->focusedTextField()) chain.responders.push_back(field);
    chain.responders.push_back(key);
  }
  chain.responders.push_back(this);
  if (const auto d = delegate_.lock()) chain.responders.push_back(d.get());
  return chain;
}

void SimApplication::perform(std::string_view action, ui::MenuItem*) {
  if (action == "terminate:") terminate();
}

void SimApplication::onMainThread(const std::function<void()>& work) {
  if (ended_) {
    work();
    return;
  }
  std::exception_ptr failure;
  bool ran = false;
  client_.services().runLoop.afterDelay(0, [&] {
    ran = true;
    try {
      work();
    } catch (...) {
      failure = std::current_exception();
    }
  });
  desktop_.settle();
  if (!ran) work();
  if (failure) std::rethrow_exception(failure);
}

bool SimApplication::openStatusMenu(std::size_t index) {
  if (terminated_ || ended_ || index >= statusBar_.items().size()) return false;
  const auto menu = statusBar_.items()[index]->menu();
  if (!menu) return false;
  menus_.open(menu);
  note("status menu opened");
  return true;
}

bool SimApplication::performMenuKey(const ui::KeyAction& key) {
  using Verb = ui::KeyAction::Verb;
  if (!menus_.isOpen()) return false;
  switch (key.verb) {
    case Verb::command:
      menus_.performKeyEquivalent(key.text);
      break;
    case Verb::cancel:
      menus_.close();
      break;
    case Verb::stepDown:
      menus_.moveDown();
      break;
    case Verb::stepUp:
      menus_.moveUp();
      break;
    case Verb::moveRight:
      if (!menus_.enterSubmenu()) {
        if (const auto index = openMainMenuIndex()) {
          const auto count = mainMenu_->items().size();
          for (std::size_t step = 1; step < count; ++step) {
            if (openMainMenu((*index + step) % count)) break;
          }
        }
      }
      break;
    case Verb::moveLeft:
      if (!menus_.leaveSubmenu()) {
        if (const auto index = openMainMenuIndex()) {
          const auto count = mainMenu_->items().size();
          for (std::size_t step = 1; step < count; ++step) {
            if (openMainMenu((*index + count - step) % count)) break;
          }
        }
      }
      break;
    case Verb::submit:
    case Verb::press:
      menus_.chooseHighlighted();
      break;
    default:
      break;
  }
  return true;
}

bool SimApplication::performKey(const ui::KeyAction& key) {
  using Verb = ui::KeyAction::Verb;
  if (menus_.isOpen()) {
    onMainThread([&] { performMenuKey(key); });
    return true;
  }
  if (key.verb == Verb::openStatusMenu) {
    bool opened = false;
    onMainThread([&] { opened = openStatusMenu(); });
    return opened;
  }
  if (key.verb == Verb::openMenuBar) {
    bool opened = false;
    if (mainMenu_ && isActive()) {
      onMainThread([&] {
        for (std::size_t i = 0; !opened && i < mainMenu_->items().size(); ++i) {
          opened = openMainMenu(i);
        }
      });
    }
    return opened;
  }
  if (auto* window = dynamic_cast<SimWindow*>(keyWindow())) {
    window->contentView().layout(window->contentSize());
    if (ui::KeyDispatch::perform(window->contentView(), window->contentSize(), key)) return true;
  }
  if (key.verb != Verb::command) return false;
  bool taken = false;
  onMainThread([&] { taken = performKeyEquivalent(key.text); });
  return taken;
}

bool SimApplication::performKeyEquivalent(std::string_view key) {
  if (menus_.isOpen()) return menus_.performKeyEquivalent(key);
  if (!mainMenu_ || !isActive()) return false;
  const auto chain = responderChain();
  const auto item = mainMenu_->itemForKeyEquivalent(key, chain);
  return item && item->sendAction(chain);
}

}  // namespace palewick

namespace palewick {

bool SimApplication::openMainMenu(std::size_t index) {
  if (terminated_ || !isActive() || !mainMenu_ || index >= mainMenu_->items().size()) return false;
  const auto menu = mainMenu_->items()[index]->submenu();
  if (!menu) return false;
  menus_.open(menu);
  note("main menu \"" + mainMenu_->items()[index]->title() + "\" opened");
  return true;
}

std::optional<std::size_t> SimApplication::openMainMenuIndex() const {
  if (!menus_.isOpen() || !mainMenu_) return std::nullopt;
  const auto& first = menus_.levels().front().menu;
  const auto& items = mainMenu_->items();
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i]->submenu() && items[i]->submenu() == first) return i;
  }
  return std::nullopt;
}

}  // namespace palewick
