#include "Simulator/PalewickCopies.h"

#include <stdexcept>

#include "PalewickApp/ApplicationMain.h"
#include "Platform/Sim/DesktopComponent.h"
#include "Platform/Sim/SimUI.h"

namespace palewick {

// Tells the copies when a client ends, however it ends, while its services are still there,
// and when a process quits.
class PalewickCopies::Endings final : public DesktopComponent {
 public:
  explicit Endings(PalewickCopies* copies) : copies_(copies) {}
  void clientEnding(ClientId id) override {
    if (copies_) copies_->ended(id);
  }
  void processQuitting(SimProcess& process) override {
    if (copies_) copies_->quitting(process.processIdentifier());
  }
  void detach() { copies_ = nullptr; }

 private:
  PalewickCopies* copies_;
};

PalewickCopies::~PalewickCopies() {
  if (endings_) endings_->detach();
  // The delegates go before what they run on.
  for (auto& [name, copy] : copies_) {
    copy->delegate.reset();
    copy->platform.reset();
  }
}

PalewickCopies& PalewickCopies::of(ScenarioRun& run) {
  auto& copies = run.state<PalewickCopies>();
  copies.attach(run.desktop());
  return copies;
}

void PalewickCopies::attach(SimDesktop& desktop) {
  if (desktop_) return;
  desktop_ = &desktop;
  endings_ = &desktop.add(std::make_unique<Endings>(this));
}

SimApplication* PalewickCopies::application(std::string_view name) {
  const Copy* copy = find(name);
  return copy && desktop_ ? SimUI::of(*desktop_).application(copy->client) : nullptr;
}

void PalewickCopies::answerAlert(ScenarioRun& run, const std::string& name, std::string button) {
  attach(run.desktop());
  if (isRunning(name)) {
    application(name)->answerAlert(std::move(button));
  } else {
    answers_[name].push_back(std::move(button));
  }
}

PalewickCopies::Copy& PalewickCopies::start(
    ScenarioRun& run, const std::string& name,
    std::map<std::string, std::string, std::less<>> variables) {
  if (isRunning(name)) throw std::invalid_argument("the copy " + name + " runs already");
  SimDesktop& desktop = run.desktop();
  auto copy = std::make_unique<Copy>();
  copy->name = name;
  copy->variables = std::move(variables);
  SimClient::Options options;
  options.variables = copy->variables;
  if (platformMaker_) copy->platform = platformMaker_(desktop, copy->variables, options);
  SimClient& client = desktop.addClient(options);
  copy->client = client.id();
  copy->pid = client.pid();
  run.bind(name, client.id());
  Copy& started = *copy;
  copies_[name] = std::move(copy);
  // Known as this copy before its platform speaks.
  if (started.platform) started.platform->attach(client);

  SimApplication& application = SimUI::of(desktop).application(client);
  for (auto& button : answers_[name]) application.answerAlert(std::move(button));
  answers_.erase(name);
  if (modalRunner_) {
    application.setModalRunner([this, name](const ui::Alert* alert, ui::OpenPanel* panel) {
      return modalRunner_(*find(name), alert, panel);
    });
  }
  try {
    application.onMainThread(
        [&] { started.delegate = applicationMain(application, client.services()); });
  } catch (...) {
    desktop.endClient(started.client);
    throw;
  }
  switch (started.delegate->launch().value_or(AppDelegate::Launch::running)) {
    case AppDelegate::Launch::running:
      break;
    case AppDelegate::Launch::anotherCopyIsRunning:
      started.state = State::refused;
      desktop.endClient(started.client);
      break;
    case AppDelegate::Launch::noDataFolder:
      started.state = State::noDataFolder;
      desktop.endClient(started.client);
      break;
  }
  return started;
}

void PalewickCopies::quit(ScenarioRun& run, const std::string& name) {
  Copy& copy = running(name);
  SimApplication& application = *this->application(name);
  application.onMainThread([&application] { application.terminate(); });
  run.desktop().endClient(copy.client);
}

void PalewickCopies::kill(ScenarioRun& run, const std::string& name) {
  Copy& copy = running(name);
  run.desktop().endClient(copy.client);
}

void PalewickCopies::quitting(std::int32_t pid) {
  for (auto& [name, copy] : copies_) {
    if (copy->pid != pid || copy->state != State::running || !copy->delegate) continue;
    const auto* application = SimUI::of(*desktop_).application(copy->client);
    // A process that quits without its application terminating is ending as its client ends.
    if (!application || !application->isTerminated()) continue;
    // During start-up (the alert of a refused copy) start() tells how the copy ended.
    if (copy->delegate->launch()) copy->state = State::quit;
    // The application has terminated: the copy ends once the task that terminated it is over.
    const ClientId client = copy->client;
    desktop_->runLoop().post(desktopClient, 0,
                             [desktop = desktop_, client] { desktop->endClient(client); });
  }
}

PalewickCopies::Copy* PalewickCopies::find(std::string_view name) {
  const auto found = copies_.find(name);
  return found == copies_.end() ? nullptr : found->second.get();
}

bool PalewickCopies::isRunning(std::string_view name) {
  const Copy* copy = find(name);
  return copy && copy->state == State::running;
}

PalewickCopies::Copy& PalewickCopies::running(const std::string& name) {
  Copy* copy = find(name);
  if (!copy || copy->state != State::running) {
    throw std::invalid_argument("the copy " + name + " does not run");
  }
  return *copy;
}

void PalewickCopies::ended(ClientId client) {
  for (auto& [name, copy] : copies_) {
    if (copy->client != client || !copy->delegate) continue;
    if (copy->state == State::running) copy->state = State::killed;
    copy->delegate.reset();
    copy->platform.reset();
  }
}

std::string_view PalewickCopies::describe(State state) {
  switch (state) {
    case State::running:
      return "running";
    case State::refused:
      return "refused";
    case State::noDataFolder:
      return "no-data-folder";
    case State::quit:
      return "quit";
    case State::killed:
      return "killed";
  }
  return "?";
}

}  // namespace palewick
