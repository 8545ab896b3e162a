#pragma once

// The copies of the application a scenario runs on the simulated desktop: "palewick", and
// "copy2", a second copy started over the first one's data folder. Each copy is a client of the
// desktop running as the application's entry point runs it: its application object (SimUI)
// adopts the application delegate, which the copy keeps alive, and runs its launch (start-up)
// as a task of the copy's main thread; a copy that must not run (another copy holds its data
// folder, or there is no data folder) ends at once. Whatever terminates the application (a
// quit, "Quit Palewick" in its menus, the machine powering off) runs the delegate's shut-down
// once, then the copy ends; killing it ends it without shut-down, as a crash would, and so does
// a restart of the machine. Kept as the scenario run's state, so the copies go before the
// desktop; single thread.
//
// By default a copy lives wholly on the simulated desktop. The application program gives each
// copy facilities of this machine as well (a `CopyPlatform`): the data folder on disk and the
// system's file locks.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "PalewickApp/AppDelegate.h"
#include "Platform/Sim/ScenarioRun.h"
#include "Platform/Sim/SimApplication.h"
#include "Platform/Sim/SimDesktop.h"

namespace palewick {

// What one copy uses of this machine besides the simulated desktop. Made before the copy's
// client, it fills in the client's options (the overrides); `attach` then binds it to the client.
// Destroyed when the copy ends, after the delegate: what it holds of the machine (locks) ends
// with it, as it ends with a process.
class CopyPlatform {
 public:
  virtual ~CopyPlatform() = default;
  virtual void attach(SimClient&) {}
};

class PalewickCopies {
 public:
  enum class State { running, refused, noDataFolder, quit, killed };

  struct Copy {
    std::string name;
    std::map<std::string, std::string, std::less<>>
        variables;  // the copy's own, beside the world's
    ClientId client = desktopClient;
    std::int32_t pid = 0;
    State state = State::running;
    std::unique_ptr<CopyPlatform> platform;
    std::shared_ptr<AppDelegate> delegate;  // the application holds it weakly
  };

  // Makes the CopyPlatform of a copy about to start; the options are the client's.
  using PlatformMaker = std::function<std::unique_ptr<CopyPlatform>(
      SimDesktop&, const std::map<std::string, std::string, std::less<>>& variables,
      SimClient::Options&)>;

  static constexpr std::string_view firstName = "palewick";
  static constexpr std::string_view secondName = "copy2";

  PalewickCopies() = default;
  PalewickCopies(const PalewickCopies&) = delete;
  PalewickCopies& operator=(const PalewickCopies&) = delete;
  ~PalewickCopies();

  // The run's copies, made on first use.
  static PalewickCopies& of(ScenarioRun& run);

  void setPlatformMaker(PlatformMaker maker) { platformMaker_ = std::move(maker); }

  // Asked by a copy's application for an alert or open panel that no answer was given for
  // (see SimApplication::answerAlert); without one such a modal fails the command.
  using ModalRunner =
      std::function<ui::ModalResponse(const Copy&, const ui::Alert*, ui::OpenPanel*)>;
  void setModalRunner(ModalRunner runner) { modalRunner_ = std::move(runner); }

  // Answers for the next alerts of the copy `name`, its running one or the next one started.
  void answerAlert(ScenarioRun& run, const std::string& name, std::string button);

  // The copy's application object; null when the copy was never started.
  SimApplication* application(std::string_view name);

  // Starts the copy `name` with these variables beside the world's; throws
  // std::invalid_argument while a copy of that name runs. The copy's client alias is bound.
  Copy& start(ScenarioRun& run, const std::string& name,
              std::map<std::string, std::string, std::less<>> variables);
  // The application quits: shut-down, then the copy ends. Throws std::invalid_argument when the
  // copy does not run.
  void quit(ScenarioRun& run, const std::string& name);
  // The copy ends at once, without shut-down.
  void kill(ScenarioRun& run, const std::string& name);

  // The copy of this name started last; null when none was.
  Copy* find(std::string_view name);
  bool isRunning(std::string_view name);

  static std::string_view describe(State state);

 private:
  class Endings;
  void attach(SimDesktop& desktop);
  Copy& running(const std::string& name);
  void ended(ClientId client);
  void quitting(std::int32_t pid);

  SimDesktop* desktop_ = nullptr;
  Endings* endings_ = nullptr;
  PlatformMaker platformMaker_;
  ModalRunner modalRunner_;
  std::map<std::string, std::vector<std::string>, std::less<>> answers_;  // for copies to come
  std::map<std::string, std::unique_ptr<Copy>, std::less<>> copies_;
};

}  // namespace palewick
