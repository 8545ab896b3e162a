#include "Simulator/PalewickCopies.h"

#include <stdexcept>

#include "Platform/Sim/DesktopComponent.h"

namespace palewick {

// Tells the copies when a client ends, however it ends, while its services are still there.
class PalewickCopies::Endings final : public DesktopComponent {
 public:
  explicit Endings(PalewickCopies* copies) : copies_(copies) {}
  void clientEnding(ClientId id) override {
    if (copies_) copies_->ended(id);
  }
  void detach() { copies_ = nullptr; }

 private:
  PalewickCopies* copies_;
};

namespace {

// Runs `work` as the copy's own code: a task of its main thread, run at once.
void onMainThread(SimDesktop& desktop, SimClient& client, std::function<void()> work) {
  client.services().runLoop.afterDelay(0, std::move(work));
  desktop.settle();
}

}  // namespace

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
  run.bind(name, client.id());
  if (copy->platform) copy->platform->attach(client);
  copy->delegate = std::make_unique<AppDelegate>(client.services());
  Copy& started = *copy;
  copies_[name] = std::move(copy);

  // Asked at power-off; the desktop ends the client right after.
  client.setTerminationHandler([&started] {
    if (started.state != State::running || !started.delegate) return;
    started.state = State::quit;
    started.delegate->applicationWillTerminate();
  });
  onMainThread(desktop, client, [&started] { started.delegate->applicationDidFinishLaunching(); });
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
  copy.state = State::quit;
  SimDesktop& desktop = run.desktop();
  onMainThread(desktop, *desktop.client(copy.client),
               [&copy] { copy.delegate->applicationWillTerminate(); });
  desktop.endClient(copy.client);
}

void PalewickCopies::kill(ScenarioRun& run, const std::string& name) {
  Copy& copy = running(name);
  run.desktop().endClient(copy.client);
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
